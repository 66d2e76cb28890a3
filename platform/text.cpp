/*
 * Trims blanks and changes letter case one byte at a time, for ASCII letters only, so results do
 * not depend on the locale.
 */
#include "platform/text.h"

namespace platform {

std::string trim(std::string_view s)
{
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(ws);
    // Both ends are inclusive: for "  ab " b is 2 and e is 3, so two bytes are copied.
    return std::string(s.substr(b, e - b + 1));
}

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (auto& c : out) c = upperAscii(c);
    return out;
}

}  // namespace platform
