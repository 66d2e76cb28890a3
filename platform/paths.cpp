#include "platform/paths.h"

namespace platform {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDriveForm(std::string_view path) { return path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0]); }

void appendComponents(std::string_view path, std::string& out, bool backslashSeparates, std::size_t floor)
{
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = i;
        while (j < path.size() && path[j] != '/' && !(backslashSeparates && path[j] == '\\')) ++j;
        const std::string_view part = path.substr(i, j - i);
        if (part == "..") {
            const auto slash = out.rfind('/');
            out.resize(slash == std::string::npos || slash < floor ? floor : slash);
        } else if (!part.empty() && part != ".") {
            out += '/';
            out.append(part);
        }
        i = j + 1;
    }
}

}  // namespace platform
