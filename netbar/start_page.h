// The address the bar's HTML view opens.
#pragma once

#include <string>

namespace nimbrel {

// The bar's own player page, served by the bar itself.
inline constexpr const char* kPageHost = "nimbrel";
inline constexpr const char* kOwnPlayerPage = "zelko://nimbrel/play.htm";

// ZELKO_START_PAGE when set, else `startPage` in the settings' `[netbar]`,
// else the bar's own player page. Taken as it is: a page that cannot be
// loaded shows the engine's error page.
std::string startPage();

}  // namespace nimbrel
