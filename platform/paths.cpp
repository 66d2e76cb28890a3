/*
 * Normalises path text without consulting the file system, and finds the program's and the user's
 * folders. A lookup that fails gives an empty string.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDriveForm(std::string_view path) { return path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0]); }

// `out` must already be at least `floor` long. With `out` "/mnt/c" and floor 6, "a/../../b" grows
// it to "/mnt/c/a", cuts it back to "/mnt/c", stays there at the second "..", and ends as
// "/mnt/c/b".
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

std::string programFolder()
{
    std::string buf(4096, '\0');
    // readlink writes no terminator, so the count it returns sets the length.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    buf.resize(static_cast<size_t>(n));
    const auto slash = buf.rfind('/');
    return slash == std::string::npos ? std::string{} : buf.substr(0, slash);
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    // A relative HOME is treated like a missing one.
    if (home == nullptr || home[0] != '/') {
        const passwd* pw = ::getpwuid(::geteuid());
        home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string();
}

}  // namespace platform
