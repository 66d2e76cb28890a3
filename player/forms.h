// The player's three windows, as data.
#pragma once

#include "toolkit/forms.h"

namespace zelvora {

inline constexpr const char* kMainWindow = "主窗口";
inline constexpr const char* kVideoWindow = "视频窗口";
inline constexpr const char* kPlaylistWindow = "播放列表窗口";

const tk::WindowSpec& mainWindowForm();
const tk::WindowSpec& videoWindowForm();
const tk::WindowSpec& playlistWindowForm();

}  // namespace zelvora
