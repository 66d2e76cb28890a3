// The bar window, as data.
#pragma once

#include <string>

#include "toolkit/forms.h"

namespace nimbrel {

inline constexpr const char* kBarWindow = "ZelkoNimbrelXP版";

// The bar's controls, by what they are for.
namespace ctl {
inline constexpr const char* kPageView = "超文本浏览框1";  // the bar's own page
inline constexpr const char* kMinimiseButton = "图形按钮1";
inline constexpr const char* kCloseButton = "图形按钮2";
inline constexpr const char* kMp3PlayerButton = "图形按钮3";
// The play time, drawn by the bar over its place in the page (see page/play.css).
inline constexpr const char* kClock = "播放时间";
inline constexpr const char* kEdgeTimer = "时钟1";  // watches the pointer for the slide out and back
}  // namespace ctl

// The bar, its HTML view opening `startPage`.
tk::WindowSpec barForm(const std::string& startPage);

}  // namespace nimbrel
