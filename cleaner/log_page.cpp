#include "cleaner/log_page.h"

#include "cleaner/forms.h"
#include "platform/gbk.h"

namespace brenvik {

namespace {

// The save dialog's file types, as its filter lists them.
constexpr int kUtf8Text = 2;

struct Reason {
    platform::WriteError error;
    const char* text;
};

const Reason kReasons[] = {
    {platform::WriteError::NoAccess, "没有写入权限。"},
    {platform::WriteError::DiskFull, "磁盘空间不足。"},
    {platform::WriteError::NoFolder, "文件夹不存在。"},
    {platform::WriteError::NotAFile, "这是一个文件夹，不是文件。"},
    {platform::WriteError::NotRegular, "这是一个管道或设备，不是文件。"},
    {platform::WriteError::ReadOnlyVolume, "磁盘是只读的。"},
};

// Every line of the log, each ended as the file type wants.
std::string logText(tk::Control& log, const char* lineEnd)
{
    std::string text;
    const int n = log.count();
    for (int i = 0; i < n; ++i) text.append(log.itemText(i)).append(lineEnd);
    return text;
}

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
    tk::Control& dialog = main.control(ctl::kLogDialog);
    if (!dialog.open()) return;
    const std::string path = dialog.fileName();
    const bool utf8 = dialog.filterIndex() == kUtf8Text;
    const std::string text = logText(main.control(ctl::kLogList), utf8 ? "\n" : "\r\n");
    const platform::WriteResult result =
        utf8 ? platform::writeFileReplacing(path, text) : platform::writeGbkTextFile(path, text);
    if (!result.ok()) tk::messageBox(saveFailureText(path, result), tk::MbErrorOk, "保存失败");
}

void clearLog(tk::Window& main)
{
    main.control(ctl::kLogList).clear();
}

void bindLogPage(tk::Window& main)
{
    main.control(ctl::kSaveLogButton).onClicked([&main] { saveLog(main); });
    main.control(ctl::kClearLogButton).onClicked([&main] { clearLog(main); });
}

}  // namespace brenvik
