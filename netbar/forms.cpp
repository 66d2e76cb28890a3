/*
 * Describes the bar's window as one value: a borderless strip with an HTML view, a clock label,
 * three picture buttons and a timer. No behaviour is attached here; handlers find each control by
 * its ctl name, so both sides must use the same constant.
 */
#include "netbar/forms.h"

namespace nimbrel {

using namespace tk;

WindowSpec barForm(const std::string& startPage)
{
    // Designated initialisers must keep the order in which the fields are declared, so a new one
    // goes in its declared place. The MP3 button ends at row 90 (72 + 18) of 93, which leaves the
    // last row free: the one still on screen when the bar is slid up. The timer's interval stays 0
    // until arm() sets kEdgeInterval.
    return {
        .name = kBarWindow,
        .title = "ZelkoNimbrelXP版",
        .rect = {50, 50, 685, 93},  // placed when created
        .border = BorderStyle::None,
        .background = {150, 176, 210},  // the bottom row, all that shows of a hidden bar
        .picture = "nimbrel/skin.png",
        .icon = "nimbrel/icon.ico",
        .sound = "nimbrel/startup.wav",
        .visible = true,
        .draggable = true,
        .controls = {
            {.kind = Kind::HtmlView, .name = ctl::kPageView, .rect = {16, 26, 647, 41}, .accessibleName = "网页",
             .address = startPage},
            // Placed and shown once the page says where its clock goes.
            {.kind = Kind::Label, .name = ctl::kClock, .visible = false, .takesFocus = false,
             .font = {"DejaVu Sans Mono", 12}, .textColor = {214, 250, 255}, .glow = {80, 190, 255},
             .align = Align::Center, .accessibleName = "播放时间"},
            {.kind = Kind::PictureButton, .name = ctl::kMinimiseButton, .rect = {633, 2, 23, 19},
             .images = {"nimbrel/minimise_normal.png", "nimbrel/minimise_hover.png", "nimbrel/minimise_pressed.png"},
             .accessibleName = "最小化", .tooltip = "最小化"},
            {.kind = Kind::PictureButton, .name = ctl::kCloseButton, .rect = {655, 3, 23, 19},
             .images = {"nimbrel/close_normal.png", "nimbrel/close_hover.png", "nimbrel/close_pressed.png"},
             .accessibleName = "关闭", .tooltip = "关闭"},
            {.kind = Kind::PictureButton, .name = ctl::kMp3PlayerButton, .rect = {300, 72, 90, 18},
             .images = {"nimbrel/mp3_normal.png", "nimbrel/mp3_hover.png", "nimbrel/mp3_pressed.png"},
             .accessibleName = "启动 MP3 播放器", .tooltip = "MP3 Play"},
            {.kind = Kind::Timer, .name = ctl::kEdgeTimer, .interval = 0},
        },
        .stayOnTop = true,
        .slidesOffTop = true,
        .cutColour = {255, 255, 255},
    };
}

}  // namespace nimbrel
