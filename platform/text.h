// Small text helpers every layer shares. ASCII only: the names and keywords
// they serve are ASCII, and other bytes (UTF-8, GBK) pass through untouched.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `s` without leading and trailing blanks (space, tab, CR, LF).
std::string trim(std::string_view s);

char upperAscii(char c);
std::string lowerAscii(std::string_view s);
std::string upperAscii(std::string_view s);

}  // namespace platform
