// The player's three windows, as data.
#pragma once

#include "toolkit/forms.h"

namespace zelvora {

inline constexpr const char* kMainWindow = "主窗口";
inline constexpr const char* kVideoWindow = "视频窗口";
inline constexpr const char* kPlaylistWindow = "播放列表窗口";

// The controls, by what they are for.
namespace ctl {
// The main window.
inline constexpr const char* kOpenButton = "图形按钮2";
inline constexpr const char* kPlayButton = "图形按钮5";
inline constexpr const char* kPauseButton = "图形按钮6";
inline constexpr const char* kStopButton = "图形按钮7";
inline constexpr const char* kFullScreenButton = "图形按钮3";
inline constexpr const char* kNormalSizeButton = "图形按钮4";
inline constexpr const char* kSpeedLabel = "标签6";
inline constexpr const char* kNetBarButton = "图形按钮8";  // starts the net bar
inline constexpr const char* kSystemVolumeButton = "图形按钮1";  // starts the desktop's mixer
inline constexpr const char* kMinimiseButton = "图形按钮9";
inline constexpr const char* kCloseButton = "图形按钮10";  // to the tray while playing
inline constexpr const char* kCleanerButton = "图形按钮11";  // the panel's left strip
inline constexpr const char* kMp3PlayerButton = "图形按钮12";  // the panel's right strip
inline constexpr const char* kContextMenu = "右键菜单";
inline constexpr const char* kPositionTimer = "时钟1";   // moves the seek slider while playing
inline constexpr const char* kVolumeTimer = "时钟2";     // follows the system volume
inline constexpr const char* kMouseWatch = "检测鼠标时钟";  // hides the cursor in full screen
inline constexpr const char* kSeekSlider = "滑块条1";
inline constexpr const char* kVolumeSlider = "滑块条2";
inline constexpr const char* kPositionLabel = "标签2";  // the clock on the screen, 00:00:00
inline constexpr const char* kLengthLabel = "标签4";    // the open file's length
inline constexpr const char* kStatusLabel = "标签5";    // what the player is doing
inline constexpr const char* kFileDialog = "通用对话框1";  // in the main window and the playlist
inline constexpr const char* kTrayMenu = "托盘菜单";
// The playlist window.
inline constexpr const char* kAddButton = "按钮1";
inline constexpr const char* kDeleteTickedButton = "按钮2";
inline constexpr const char* kDeleteUntickedButton = "按钮5";
inline constexpr const char* kAutoSearchButton = "按钮3";  // lists the folder's media files
inline constexpr const char* kPlayInOrderButton = "按钮4";
inline constexpr const char* kDriveBox = "驱动器框1";
inline constexpr const char* kFolderBox = "目录框1";
inline constexpr const char* kPlaylist = "选择列表框1";
}  // namespace ctl

const tk::WindowSpec& mainWindowForm();
const tk::WindowSpec& videoWindowForm();
const tk::WindowSpec& playlistWindowForm();

}  // namespace zelvora
