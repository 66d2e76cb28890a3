// The cleaner's windows, as data.
#pragma once

#include "toolkit/forms.h"

namespace brenvik {

inline constexpr const char* kMainWindow = "ZelkoBrenvik";
inline constexpr const char* kAboutWindow = "HELP&ABOUT";

// The controls, by what they are for.
namespace ctl {
// The main window.
inline constexpr const char* kCloseButton = "图形按钮2";  // closes the cleaner
inline constexpr const char* kMinimiseButton = "图形按钮1";
inline constexpr const char* kDriveList = "选择列表框1";  // the drives to search, ticked
inline constexpr const char* kPages = "选择夹1";  // results, options, log
inline constexpr const char* kResultList = "选择列表框2";  // what the scan found, ticked to delete
inline constexpr const char* kScanProgress = "进度条1";
inline constexpr const char* kStatusLabel = "标签2";  // what the cleaner is doing
inline constexpr const char* kSelectedPath = "显框";  // the chosen result's path, over the status line
inline constexpr const char* kScanButton = "按钮1";
inline constexpr const char* kStopButton = "按钮2";  // shown in the scan button's place while scanning
inline constexpr const char* kDeleteTickedButton = "按钮3";
inline constexpr const char* kInvertTicksButton = "按钮4";
inline constexpr const char* kAboutButton = "按钮5";
inline constexpr const char* kExitButton = "按钮6";
inline constexpr const char* kPropertiesButton = "按钮7";
inline constexpr const char* kDeleteAllButton = "按钮10";
inline constexpr const char* kOptionsBackdrop = "标签1";
inline constexpr const char* kTypeGroup = "分组框2";
inline constexpr const char* kTypeList = "选择列表框3";  // the standard junk types, ticked to search
inline constexpr const char* kLogList = "列表框1";  // one line per deletion
inline constexpr const char* kClearLogButton = "按钮8";
inline constexpr const char* kSaveLogButton = "按钮9";
inline constexpr const char* kLogDialog = "通用对话框1";  // where the log is saved
// The about window.
inline constexpr const char* kAboutCloseButton = "图形按钮1";
// The properties window.
inline constexpr const char* kPathLabel = "标签5";
inline constexpr const char* kTimeLabel = "标签6";
inline constexpr const char* kSizeLabel = "标签8";
inline constexpr const char* kChangeAttributesBox = "选择框1";  // unlocks the attribute group
inline constexpr const char* kAttributeGroup = "分组框1";
inline constexpr const char* kReadOnlyBox = "选择框2";
inline constexpr const char* kHiddenBox = "选择框5";
inline constexpr const char* kArchiveBox = "选择框3";
inline constexpr const char* kSystemBox = "选择框4";  // shown, never offered
inline constexpr const char* kPropertiesCloseButton = "按钮1";  // writes what changed, then closes
}  // namespace ctl

const tk::WindowSpec& mainWindowForm();
const tk::WindowSpec& aboutWindowForm();

// The standard-types list's 23 texts: the pattern shown, padded to 13
// characters, then what it is.
const std::vector<std::string>& standardTypeItems();

}  // namespace brenvik
