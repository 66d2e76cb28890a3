// The player's three windows, as data.
#pragma once

#include "toolkit/forms.h"

namespace zelvora {

inline constexpr const char* kMainWindow = "主窗口";
inline constexpr const char* kVideoWindow = "视频窗口";
inline constexpr const char* kPlaylistWindow = "播放列表窗口";

// The controls that several handlers name, by what they are for.
namespace ctl {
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
inline constexpr const char* kDriveBox = "驱动器框1";
inline constexpr const char* kFolderBox = "目录框1";
inline constexpr const char* kPlaylist = "选择列表框1";
}  // namespace ctl

const tk::WindowSpec& mainWindowForm();
const tk::WindowSpec& videoWindowForm();
const tk::WindowSpec& playlistWindowForm();

}  // namespace zelvora
