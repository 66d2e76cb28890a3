/*
 * Builds the fixed descriptions of the main, video and playlist windows: position, skin, starting
 * values and controls, with no behaviour attached. Each form function fills a function-local
 * static on its first call and hands out a reference to that same const object afterwards, so a
 * caller may keep the reference, and state that changes at run time has to live elsewhere. Picture
 * buttons go through two small helpers that derive their image paths from a role word; the other
 * controls are spelled out in place. Window and control names come from the constants in the
 * header.
 */
#include "player/forms.h"

namespace zelvora {

using namespace tk;

namespace {

// Turns a role into three image paths: "play" gives zelvora/play_normal.png,
// zelvora/play_hover.png and zelvora/play_pressed.png. A new role therefore needs all three files
// under those names.
Images pictures(const std::string& role)
{
    const std::string base = "zelvora/" + role;
    // Filled by position, not by field name, so this order has to follow the order of the members
    // of Images.
    return {base + "_normal.png", base + "_hover.png", base + "_pressed.png"};
}

// `role` only picks the images, while `purpose` is the text for the user. It serves as both
// accessible name and tooltip, because the button has no caption to say what it does.
ControlSpec pictureButton(const char* name, Rect rect, const char* role, const char* purpose)
{
    // Designated initialisers must follow the declaration order of ControlSpec's members; the same
    // holds for each entry in the forms below.
    return {.kind = Kind::PictureButton, .name = name, .rect = rect, .images = pictures(role),
            .accessibleName = purpose, .tooltip = purpose};
}

// For the clock label alone; the length, status and speed labels share the other colour.
const Rgb kScreenText{140, 245, 255};
const Rgb kPanelText{232, 240, 255};

}  // namespace

// Rectangles read left, top, width, height: the open button at 244 is 48 wide, and full screen
// begins at 292, where it ends. The seek slider runs from 1, not 0, to 2000, so a position has to
// be scaled into that range. The "-" entries of the tray menu take up places in its list: counting
// from 0, the eject item is 5 and the last item 8.
const WindowSpec& mainWindowForm()
{
    static const WindowSpec form{
        .name = kMainWindow,
        .title = "ZelvoraXP版",
        .rect = {100, 100, 422, 120},
        .border = BorderStyle::None,
        .background = {128, 128, 255},
        .picture = "zelvora/main_skin.png",
        .icon = "zelvora/icon.png",
        .sound = "zelvora/startup.wav",
        .visible = true,
        .draggable = true,
        .controls = {
            pictureButton(ctl::kOpenButton, {244, 27, 48, 21}, "open", "打开文件"),
            pictureButton(ctl::kPlayButton, {244, 46, 48, 21}, "play", "播放"),
            pictureButton(ctl::kPauseButton, {292, 46, 50, 21}, "pause", "暂停"),
            pictureButton(ctl::kStopButton, {342, 46, 49, 21}, "stop", "停止"),
            pictureButton(ctl::kFullScreenButton, {292, 27, 50, 21}, "fullscreen", "全屏"),
            pictureButton(ctl::kNormalSizeButton, {342, 27, 50, 21}, "restore", "恢复正常大小"),
            {.kind = Kind::Slider, .name = ctl::kSeekSlider, .rect = {33, 53, 152, 28},
             .accessibleName = "播放进度", .orientation = Orientation::Horizontal,
             .minimum = 1, .maximum = 2000, .position = 1},
            {.kind = Kind::Slider, .name = ctl::kVolumeSlider, .rect = {202, 30, 30, 58},
             .accessibleName = "音量", .tooltip = "音量", .orientation = Orientation::Vertical,
             .minimum = 0, .maximum = 32767, .position = 0},
            {.kind = Kind::Label, .name = ctl::kPositionLabel, .rect = {39, 26, 135, 24}, .caption = "00:00:00",
             .font = {"黑体", 29, false}, .textColor = kScreenText, .align = Align::Center,
             .picture = "zelvora/label_time_bg.png"},
            {.kind = Kind::Label, .name = ctl::kLengthLabel, .rect = {244, 4, 90, 16}, .caption = "0小时0分0秒",
             .font = {"新宋体", 12, false}, .textColor = kPanelText, .align = Align::Center,
             .picture = "zelvora/label_length_bg.png"},
            {.kind = Kind::Label, .name = ctl::kStatusLabel, .rect = {246, 66, 150, 22}, .caption = "尚未打开任何文件",
             .font = {"宋体", 12, false}, .textColor = kPanelText, .align = Align::Center,
             .picture = "zelvora/label_status_bg.png"},
            {.kind = Kind::Label, .name = ctl::kSpeedLabel, .rect = {299, 98, 91, 18}, .caption = "100%速度",
             .textColor = kPanelText, .align = Align::Center, .picture = "zelvora/label_speed_bg.png"},
            pictureButton(ctl::kNetBarButton, {34, 98, 90, 18}, "netplay", "启动网络播放条"),
            pictureButton(ctl::kSystemVolumeButton, {168, 99, 90, 17}, "sysvolume", "系统音量控制"),
            pictureButton(ctl::kMinimiseButton, {347, 2, 23, 18}, "minimise", "最小化"),
            pictureButton(ctl::kCloseButton, {390, 3, 20, 16}, "close", "关闭"),
            pictureButton(ctl::kCleanerButton, {-2, 23, 19, 74}, "cleaner", "启动磁盘清理"),
            pictureButton(ctl::kMp3PlayerButton, {404, 23, 17, 74}, "mp3", "启动MP3播放器"),
            {.kind = Kind::Timer, .name = ctl::kPositionTimer, .interval = 0},
            {.kind = Kind::Timer, .name = ctl::kVolumeTimer, .interval = 100},
            {.kind = Kind::Timer, .name = ctl::kMouseWatch, .interval = 0},
            {.kind = Kind::FileDialog, .name = ctl::kFileDialog, .caption = "请选择您要播放的文件"},
            {.kind = Kind::Menu, .name = ctl::kTrayMenu,
             .items = {"主窗口", "Quorrin", "Nimbrel", "Brenvik", "-", "弹出光驱", "关闭光驱", "-", "退出"}},
            // The right button's menu; its item is ticked while the playlist shows.
            {.kind = Kind::Menu, .name = ctl::kContextMenu, .items = {"播放列表"}},
        },
    };
    return form;
}

// The one form without controls: it supplies just a framed window and its backdrop.
const WindowSpec& videoWindowForm()
{
    static const WindowSpec form{
        .name = kVideoWindow,
        .title = "ZelvoraXP版",
        .rect = {50, 50, 337, 279},
        .border = BorderStyle::Framed,
        // Until the first frame, and around a picture of another shape: the logo on black.
        .background = {0, 0, 0},
        .picture = "zelvora/video_bg.png",
        .pictureCentred = true,
        .visible = true,
    };
    return form;
}

// Starts hidden, unlike the other two. Its file dialog has the same name as the main window's but
// allows several files at once, so the name alone doesn't tell the two apart without their window.
// The buttons step down by 32 (33, 65, 97, 129, 161), which leaves 8 between them at a height of
// 24.
const WindowSpec& playlistWindowForm()
{
    static const WindowSpec form{
        .name = kPlaylistWindow,
        .title = "播放列表",
        .rect = {50, 213, 449, 249},
        .border = BorderStyle::None,
        .background = {128, 128, 255},
        .picture = "zelvora/playlist_bg.png",
        .visible = false,
        .controls = {
            {.kind = Kind::DriveBox, .name = ctl::kDriveBox, .rect = {25, 32, 127, 20}, .accessibleName = "驱动器"},
            {.kind = Kind::DirectoryBox, .name = ctl::kFolderBox, .rect = {24, 56, 128, 160}, .accessibleName = "文件夹"},
            {.kind = Kind::CheckedListBox, .name = ctl::kPlaylist, .rect = {160, 32, 112, 184}, .accessibleName = "播放列表"},
            {.kind = Kind::Button, .name = ctl::kAddButton, .rect = {288, 33, 88, 24}, .caption = "添加"},
            {.kind = Kind::Button, .name = ctl::kDeleteTickedButton, .rect = {288, 65, 88, 24}, .caption = "删除所选"},
            {.kind = Kind::Button, .name = ctl::kDeleteUntickedButton, .rect = {288, 97, 88, 24}, .caption = "删除未选"},
            {.kind = Kind::Button, .name = ctl::kAutoSearchButton, .rect = {288, 129, 88, 24}, .caption = "自动搜索"},
            {.kind = Kind::Button, .name = ctl::kPlayInOrderButton, .rect = {288, 161, 88, 24}, .caption = "顺序播放"},
            {.kind = Kind::FileDialog, .name = ctl::kFileDialog, .multiSelect = true},
        },
    };
    return form;
}

}  // namespace zelvora
