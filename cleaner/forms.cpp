#include "cleaner/forms.h"

namespace brenvik {

using namespace tk;

namespace {

// The order is normal, hover, pressed. The close buttons of both windows share this set.
Images closeImages()
{
    return {"brenvik/close_normal.png", "brenvik/close_hover.png", "brenvik/close_pressed.png"};
}

ControlSpec pictureCommand(const char* name, Rect rect, const char* picture, const char* purpose, bool visible = true)
{
    return {.kind = Kind::Button, .name = name, .rect = rect, .parent = ctl::kPages, .page = 0, .visible = visible,
            .picture = picture, .accessibleName = purpose, .tooltip = purpose};
}

}  // namespace

// The list is built on the first call and then kept, so the returned reference stays valid. The
// shell ticks rows 0 to 22 when the main window is created, so a row added or removed here needs
// that loop changed too.
const std::vector<std::string>& standardTypeItems()
{
    static const std::vector<std::string> items = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"*.??$", "临时文件"},       {"*.??~", "临时文件"},         {"*.~*", "临时文件"},
            {"*.bak", "临时备份文件"},   {"chklist.*", "丢失的文件"},   {"*.chk", "丢失的文件"},
            {"*.ftg", "帮助的临时文件"}, {"*.fts", "帮助的临时文件"},   {"*.gid", "帮助的临时文件"},
            {"*.old", "旧备份文件"},     {"*.tmp", "临时文件"},         {"~*.*", "临时文件"},
            {"*._mp", "临时文件"},       {"*.syd", "临时文件"},         {"*.wbk", "WORD备份文件"},
            {"*.xlk", "Excel备份文件"},  {"*.cdr_", "CDRAW备份文件"},   {"*.#Res", "Mac->Pc的临时文件"},
            {"*.$$$", "异常的临时文件"}, {"*.@@@", "异常的临时文件"},   {"*.---", "按装临时文件"},
            {"mscreate.dir", "按装临时文件"}, {"0???????.nch", "新闻临时缓存文件"},
        };
        std::vector<std::string> out;
        for (const auto& [pattern, description] : rows) {
            std::string text = pattern;
            // Pads the pattern with blanks so that the descriptions start at the same character,
            // but would also cut a pattern longer than 13. The longest ones here, such as
            // mscreate.dir, have 12 characters and keep one blank; *.bak has 5 and gets eight.
            text.resize(13, ' ');
            out.push_back(text + description);
        }
        return out;
    }();
    return items;
}

const WindowSpec& mainWindowForm()
{
    static const WindowSpec form{
        .name = kMainWindow,
        .title = "ZelkoBrenvik",
        .rect = {50, 50, 446, 438},
        .border = BorderStyle::None,
        .background = {5, 8, 14},  // the rim colour, under the picture's one missing row
        .picture = "brenvik/main_skin.png",
        .icon = "brenvik/icon.png",
        .sound = "brenvik/startup.wav",
        .visible = true,
        .draggable = true,
        .font = {"宋体", 12, false},
        .controls = {
            {.kind = Kind::PictureButton, .name = ctl::kCloseButton, .rect = {420, 4, 19, 16}, .images = closeImages(),
             .accessibleName = "关闭", .tooltip = "关闭"},
            {.kind = Kind::PictureButton, .name = ctl::kMinimiseButton, .rect = {395, 3, 23, 18},
             .images = {"brenvik/minimise_normal.png", "brenvik/minimise_hover.png", "brenvik/minimise_pressed.png"},
             .accessibleName = "最小化", .tooltip = "最小化"},
            {.kind = Kind::CheckedListBox, .name = ctl::kDriveList, .rect = {17, 26, 406, 69},
             .accessibleName = "要清理的磁盘", .items = {"C:(驱动器)", "D:(驱动器)", "E:(驱动器)"}},
            {.kind = Kind::TabControl, .name = ctl::kPages, .rect = {17, 87, 406, 325},
             .items = {"删除列表项", "删除选项", "删除日志"}},
            // The results page.
            {.kind = Kind::CheckedListBox, .name = ctl::kResultList, .rect = {2, 21, 401, 220}, .parent = ctl::kPages,
             .page = 0, .accessibleName = "找到的垃圾文件"},
            {.kind = Kind::ProgressBar, .name = ctl::kScanProgress, .rect = {4, 233, 397, 3}, .parent = ctl::kPages, .page = 0,
             .visible = false, .accessibleName = "扫描进度"},
            {.kind = Kind::Label, .name = ctl::kStatusLabel, .rect = {3, 246, 399, 24}, .parent = ctl::kPages, .page = 0},
            // Tall enough for a path's descenders, on the status line's band.
            {.kind = Kind::EditBox, .name = ctl::kSelectedPath, .rect = {2, 248, 401, 20}, .parent = ctl::kPages, .page = 0,
             .visible = false, .background = {85, 255, 85}, .accessibleName = "选中的文件"},
            pictureCommand(ctl::kScanButton, {4, 272, 52, 48}, "brenvik/scan.png", "扫描"),
            pictureCommand(ctl::kStopButton, {4, 273, 52, 48}, "brenvik/stop.png", "停止", false),
            pictureCommand(ctl::kDeleteTickedButton, {64, 273, 52, 48}, "brenvik/delete.png", "删除选中的文件"),
            pictureCommand(ctl::kInvertTicksButton, {123, 273, 51, 48}, "brenvik/invert.png", "反选"),
            pictureCommand(ctl::kAboutButton, {180, 273, 51, 48}, "brenvik/help.png", "帮助"),
            pictureCommand(ctl::kDeleteAllButton, {237, 273, 51, 48}, "brenvik/deleteall.png", "清除所有文件"),
            pictureCommand(ctl::kPropertiesButton, {295, 272, 51, 49}, "brenvik/properties.png", "文件属性"),
            pictureCommand(ctl::kExitButton, {353, 272, 49, 49}, "brenvik/leave.png", "退出"),
            // The options page; the blank backdrop lies under the group box.
            {.kind = Kind::Label, .name = ctl::kOptionsBackdrop, .rect = {1, 20, 402, 300}, .parent = ctl::kPages, .page = 1},
            {.kind = Kind::GroupBox, .name = ctl::kTypeGroup, .rect = {3, 28, 230, 143}, .parent = ctl::kPages, .page = 1,
             .caption = "标准删除类型"},
            {.kind = Kind::CheckedListBox, .name = ctl::kTypeList, .rect = {6, 12, 217, 125}, .parent = ctl::kTypeGroup,
             .accessibleName = "标准删除类型", .items = standardTypeItems()},
            // The log page.
            {.kind = Kind::ListBox, .name = ctl::kLogList, .rect = {3, 21, 400, 265}, .parent = ctl::kPages, .page = 2,
             .accessibleName = "删除日志"},
            {.kind = Kind::Button, .name = ctl::kClearLogButton, .rect = {35, 291, 121, 23}, .parent = ctl::kPages, .page = 2,
             .caption = "全部清空"},
            {.kind = Kind::Button, .name = ctl::kSaveLogButton, .rect = {246, 291, 121, 23}, .parent = ctl::kPages, .page = 2,
             .caption = "另存为..."},
            {.kind = Kind::FileDialog, .name = ctl::kLogDialog, .caption = "保存日志到文件", .saveDialog = true,
             .filter = "文本文件(*.txt)|*.txt|UTF-8 文本 (*.txt)|*.txt", .defaultExtension = "txt"},
        },
    };
    return form;
}

const WindowSpec& aboutWindowForm()
{
    static const WindowSpec form{
        .name = kAboutWindow,
        .title = "HELP&ABOUT",
        .rect = {100, 150, 347, 183},
        .border = BorderStyle::None,
        .picture = "brenvik/about_bg.png",
        .icon = "brenvik/icon.png",
        .visible = true,
        .draggable = true,
        .controls = {
            {.kind = Kind::PictureButton, .name = ctl::kAboutCloseButton, .rect = {321, 3, 21, 16}, .images = closeImages(),
             .accessibleName = "关闭", .tooltip = "关闭"},
        },
    };
    return form;
}

}  // namespace brenvik
