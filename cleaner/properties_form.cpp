#include "cleaner/properties.h"

#include "cleaner/forms.h"

namespace brenvik {

using namespace tk;

namespace {

// Light lettering for what lies on the window's blue plate and rows.
constexpr Rgb kRowText{236, 244, 255};

// No caption is set here. For a path that names no file, 标签6 and 标签8 stay empty.
ControlSpec rowLabel(const char* name, Rect rect)
{
    return {.kind = Kind::Label, .name = name, .rect = rect, .textColor = kRowText,
            .picture = "brenvik/label_texture.png"};
}

// The boxes inside the group take its lettering.
ControlSpec attributeBox(const char* name, Rect rect, const char* caption, bool disabled = false)
{
    return {.kind = Kind::CheckBox, .name = name, .rect = rect, .parent = ctl::kAttributeGroup, .caption = caption,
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
            rowLabel(ctl::kPathLabel, {83, 26, 243, 19}),
            rowLabel(ctl::kTimeLabel, {115, 54, 210, 19}),
            rowLabel(ctl::kSizeLabel, {86, 82, 86, 19}),
            {.kind = Kind::CheckBox, .name = ctl::kChangeAttributesBox, .rect = {21, 109, 46, 14}, .caption = "设置",
             .textColor = kRowText},
            {.kind = Kind::GroupBox, .name = ctl::kAttributeGroup, .rect = {20, 123, 156, 75}, .caption = "设置文件属性",
             .disabled = true, .textColor = kRowText},
            attributeBox(ctl::kReadOnlyBox, {13, 17, 46, 14}, "只读"),
            attributeBox(ctl::kHiddenBox, {88, 17, 46, 14}, "隐藏"),
            attributeBox(ctl::kArchiveBox, {13, 40, 46, 14}, "存档"),
            // The system flag is shown for completeness and never offered.
            attributeBox(ctl::kSystemBox, {88, 40, 46, 14}, "系统", true),
            {.kind = Kind::Button, .name = ctl::kPropertiesCloseButton, .rect = {245, 177, 76, 27}, .caption = "关闭"},
        },
    };
    return form;
}

}  // namespace brenvik
