// The cleaner's windows, as data.
#pragma once

#include "toolkit/forms.h"

namespace brenvik {

inline constexpr const char* kMainWindow = "ZelkoBrenvik";
inline constexpr const char* kAboutWindow = "HELP&ABOUT";

const tk::WindowSpec& mainWindowForm();
const tk::WindowSpec& aboutWindowForm();

// The standard-types list's 23 texts: the pattern shown, padded to 13
// characters, then what it is.
const std::vector<std::string>& standardTypeItems();

}  // namespace brenvik
