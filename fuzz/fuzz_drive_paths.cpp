// Drive-form paths to native ones. Whatever the bytes, a path on a mapped
// drive stays under that drive's root, holds no `.` or `..` step, and names
// the same steps a plain stack of its parts gives; an unmapped letter gives
// ""; anything not in drive form comes back as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, const std::string& native)
{
    std::fprintf(stderr, "fuzz_drive_paths: %s: %zu bytes in, \"%s\" out\n", what, path.size(), native.c_str());
    std::abort();
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The steps after the drive: `.` stays, `..` goes up but never above the root.
std::vector<std::string> steps(std::string_view rest)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= rest.size()) {
        size_t j = rest.find_first_of("\\/", i);
        if (j == std::string_view::npos) j = rest.size();
        const std::string_view part = rest.substr(i, j - i);
        if (part == "..") {
            if (!out.empty()) out.pop_back();
        } else if (!part.empty() && part != ".") {
            out.emplace_back(part);
        }
        i = j + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // D: is a folder of its own below /tmp; no settings file maps anything else.
    static char root[] = "/tmp/fuzz-drive.XXXXXX";
    if (!mkdtemp(root)) std::abort();
    std::atexit([] { std::remove(root); });
    setenv("ZELKO_DRIVE_D", root, 1);
    setenv("XDG_CONFIG_HOME", root, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string native = platform::nativePath(path);
    if (path.size() < 2 || path[1] != ':' || !isLetter(path[0])) {
        if (native != path) fail("a path not in drive form was changed", path, native);
        return 0;
    }
    const std::string root = platform::nativePath(path.substr(0, 2));
    if (root.empty()) {
        if (!native.empty()) fail("an unmapped drive gave a path", path, native);
        return 0;
    }
    if (native.compare(0, root.size(), root) != 0) fail("left the drive's root", path, native);
    std::string rest = native.substr(root.size());
    if (root != "/" && !rest.empty() && rest[0] != '/') fail("left the drive's root", path, native);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    const bool trailing = path.back() == '\\' || path.back() == '/';
    const auto expected = steps(std::string_view(path).substr(2));
    std::string joined;
    for (const auto& step : expected) joined += (joined.empty() ? "" : "/") + step;
    if (trailing && !expected.empty()) joined += '/';
    if (rest != joined) fail("steps differ from the path's own", path, native);
    return 0;
}
