/*
 * Saves or clears the deletion log and inverts the ticks of the results list. bindLogPage connects
 * the three handlers to their buttons. Each handler finds its controls by name when it runs, so
 * nothing is kept between clicks.
 */
#include "cleaner/log_page.h"

namespace brenvik {

namespace {

struct Reason {
    platform::WriteError error;
    const char* text;
};

const Reason kReasons[] = {
    {platform::WriteError::NoAccess, "没有写入权限。"},
    {platform::WriteError::DiskFull, "磁盘空间不足。"},
    {platform::WriteError::NoFolder, "文件夹不存在。"},
    {platform::WriteError::NotAFile, "这是一个文件夹，不是文件。"},
    {platform::WriteError::ReadOnlyVolume, "磁盘是只读的。"},
};

}  // namespace

std::string saveFailureText(const std::string& path, const platform::WriteResult& result)
{
    // The system's own detail is the fallback; an error found in kReasons replaces it with the
    // fixed text.
    std::string reason = "系统错误：" + result.detail;
    for (const Reason& r : kReasons)
        if (r.error == result.error) reason = r.text;
    return "日志没有保存到文件\n" + path + "\n" + reason;
}

void saveLog(tk::Window& main)
{
    tk::Control& dialog = main.control("通用对话框1");
    // Without a chosen file nothing is gathered or written.
    if (!dialog.open()) return;
    tk::Control& log = main.control("列表框1");
    std::string text;
    const int n = log.count();
    for (int i = 0; i < n; ++i) text += log.itemText(i) + "\r\n";
    const std::string path = dialog.fileName();
    const platform::WriteResult result = platform::writeGbkTextFile(path, text);
    if (!result.ok()) tk::messageBox(saveFailureText(path, result), tk::MbErrorOk, "保存失败");
}

void clearLog(tk::Window& main)
{
    main.control("列表框1").clear();
}

void invertTicks(tk::Window& main)
{
    tk::Control& list = main.control("选择列表框2");
    const int n = list.count();
    // A row's new tick depends only on its old one, so inverting twice restores the list.
    for (int i = 0; i < n; ++i) list.setItemChecked(i, !list.itemChecked(i));
}

void bindLogPage(tk::Window& main)
{
    main.control("按钮9").onClicked([&main] { saveLog(main); });
    main.control("按钮8").onClicked([&main] { clearLog(main); });
    main.control("按钮4").onClicked([&main] { invertTicks(main); });
}

}  // namespace brenvik
