// The bar window, as data.
#pragma once

#include <string>

#include "toolkit/forms.h"

namespace nimbrel {

inline constexpr const char* kBarWindow = "ZelkoNimbrelXP版";

// The bar, its HTML view opening `startPage`.
tk::WindowSpec barForm(const std::string& startPage);

}  // namespace nimbrel
