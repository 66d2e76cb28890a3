// Paths taken apart into the folders a folder box lists above and below.
#include "platform/files.h"
#include "platform/paths.h"

namespace platform {

namespace {

// Drive form separates with either slash; a native path with `/` only.
bool separates(char c, bool driveForm) { return c == '/' || (driveForm && c == '\\'); }

// Scans from `from`, which lets a caller step over the drive prefix; empty runs add nothing, so
// `//a//b/` from 0 gives a, b.
std::vector<std::string> componentsOf(const std::string& path, std::size_t from, bool driveForm)
{
    std::vector<std::string> out;
    std::size_t i = from;
    while (i < path.size()) {
        std::size_t j = i;
        while (j < path.size() && !separates(path[j], driveForm)) ++j;
        if (j > i) out.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

}  // namespace

std::vector<FolderStep> folderChain(const std::string& path)
{
    if (path.empty()) return {};
    const bool driveForm = isDriveForm(path);
    const char sep = driveForm ? '\\' : '/';
    std::string at;
    std::vector<FolderStep> chain;
    if (driveForm) {
        at = path.substr(0, 2) + sep;
        chain.push_back({at, at});
    } else if (path.front() == '/') {
        at = "/";
        chain.push_back({at, at});
    }
    for (const std::string& name : componentsOf(path, driveForm ? 2 : 0, driveForm)) {
        // Only a root ends in the separator, so `/` + `tmp` gives `/tmp`, then `/tmp/x`. A
        // relative `a/b` has no root step: its first name stands alone, giving `a`, then `a/b`.
        at = chain.empty() && at.empty() ? name : (at.back() == sep ? at + name : at + sep + name);
        chain.push_back({at, name});
    }
    return chain;
}

std::string childPath(const std::string& folder, const std::string& name)
{
    const char sep = isDriveForm(folder) ? '\\' : '/';
    // Must come before the `back()` below, which needs a non-empty string.
    if (folder.empty()) return name;
    // An existing trailing slash of either kind is kept in drive form: `Q:/` and `a` give `Q:/a`.
    return separates(folder.back(), isDriveForm(folder)) ? folder + name : folder + sep + name;
}

std::string fileNameOf(const std::string& path)
{
    const bool driveForm = isDriveForm(path);
    std::size_t end = path.size();
    while (end > 0 && separates(path[end - 1], driveForm)) --end;
    std::size_t start = end;
    while (start > 0 && !separates(path[start - 1], driveForm)) --start;
    // Keeps the drive prefix out of the name. For `Q:\`, end is 2 and start moves from 0 to 2,
    // leaving no name, so the path comes back whole, as `/` does.
    if (driveForm && start < 2) start = 2;
    return start < end ? path.substr(start, end - start) : path;
}

}  // namespace platform
