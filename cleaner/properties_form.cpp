#include "cleaner/properties.h"

namespace brenvik {

using namespace tk;

namespace {

// Light lettering for what lies on the window's blue plate and rows.
constexpr Rgb kRowText{236, 244, 255};

ControlSpec rowLabel(const char* name, Rect rect)
{
    return {.kind = Kind::Label, .name = name, .rect = rect, .textColor = kRowText,
            .picture = "brenvik/label_texture.png"};
}

// The boxes inside the group take its lettering.
ControlSpec attributeBox(const char* name, Rect rect, const char* caption, bool disabled = false)
{
    return {.kind = Kind::CheckBox, .name = name, .rect = rect, .parent = "分组框1", .caption = caption,
            .disabled = disabled};
}

}  // namespace

const WindowSpec& propertiesWindowForm()
{
    static const WindowSpec form{
        .name = kPropertiesWindow,
        .title = "",
        .rect = {97, 150, 352, 237},
        .border = BorderStyle::None,
        .background = {5, 8, 14},  // the rim colour, under the picture's one missing row
        .picture = "brenvik/properties_skin.png",
        .icon = "brenvik/icon.png",
        .visible = true,
        .draggable = true,
        .font = {"宋体", 12, false},
        .controls = {
            rowLabel("标签5", {83, 26, 243, 19}),
            rowLabel("标签6", {115, 54, 210, 19}),
            rowLabel("标签8", {86, 82, 86, 19}),
            {.kind = Kind::CheckBox, .name = "选择框1", .rect = {21, 109, 46, 14}, .caption = "设置",
             .textColor = kRowText},
            {.kind = Kind::GroupBox, .name = "分组框1", .rect = {20, 123, 156, 75}, .caption = "设置文件属性",
             .disabled = true, .textColor = kRowText},
            attributeBox("选择框2", {13, 17, 46, 14}, "只读"),
            attributeBox("选择框5", {88, 17, 46, 14}, "隐藏"),
            attributeBox("选择框3", {13, 40, 46, 14}, "存档"),
            // The system flag is shown for completeness and never offered.
            attributeBox("选择框4", {88, 40, 46, 14}, "系统", true),
            {.kind = Kind::Button, .name = "按钮1", .rect = {245, 177, 76, 27}, .caption = "关闭"},
        },
    };
    return form;
}

}  // namespace brenvik
