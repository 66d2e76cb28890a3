/*
 * Maps drive letters to folders and turns drive-form paths into native ones. The table is built on
 * first use, weakest source first: C as "/", mounted devices from D on, the `[drives]` settings,
 * then environment variables, each overwriting the letters it sets. nativePath, driveLetters and
 * describeDrive share it under one mutex. It stays as built until resetDriveMap drops it, so a new
 * mount or setting shows only after that.
 */
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

namespace platform {

namespace {

using DriveMap = std::array<std::string, 26>;  // index 0 is A:

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A root names a directory; walking below it never follows links, so links
// in the configured path itself are resolved here, once.
std::string canonicalRoot(const std::string& path)
{
    // A relative path gives "", which callers take as no setting, leaving the letter as it was.
    if (path.empty() || path[0] != '/') return {};
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string resolved(real);
        std::free(real);
        return resolved;
    }
    // A path that cannot be resolved is kept, so that describeDrive can report the drive as
    // Missing and not as Unmapped.
    std::string kept = path;
    while (kept.size() > 1 && kept.back() == '/') kept.pop_back();
    return kept;
}

// /proc/self/mounts writes space, tab, newline and backslash as \ooo.
std::string unescapeMountField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 so the value fits a byte: `\040` is 4 * 8 = 32, a space, and
        // `\377` is 255.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

void addMountedDrives(DriveMap& map)
{
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    std::size_t next = 'D' - 'A';
    // The root counts as seen because C already stands for it.
    std::vector<std::string> seen{"/"};
    while (next < map.size() && std::getline(mounts, line)) {
        const auto sp1 = line.find(' ');
        if (sp1 == std::string::npos) continue;
        const auto sp2 = line.find(' ', sp1 + 1);
        if (sp2 == std::string::npos) continue;
        // Only mounts backed by a device node get a letter. Skipped lines use none up, so letters
        // follow the order of the mounts that remain.
        if (line.compare(0, 5, "/dev/") != 0) continue;
        const std::string where = unescapeMountField(std::string_view(line).substr(sp1 + 1, sp2 - sp1 - 1));
        bool duplicate = false;
        for (const auto& s : seen) duplicate = duplicate || s == where;
        // Containers bind single files (/etc/hosts) from the host's disk.
        if (duplicate || !isDirectory(where)) continue;
        seen.push_back(where);
        map[next++] = where;
    }
}

// `[drives]` with lines `D=/mnt/x` (`d:` works too).
void addConfiguredDrives(DriveMap& map)
{
    // Taken by value, since the key is shortened below.
    for (auto [key, value] : settingsSection("drives")) {
        if (key.size() == 2 && key[1] == ':') key.pop_back();
        if (key.size() != 1 || !isAsciiLetter(key[0])) continue;
        const std::string root = canonicalRoot(value);
        if (!root.empty()) map[upperAscii(key[0]) - 'A'] = root;
    }
}

void addEnvironmentDrives(DriveMap& map)
{
    std::string name = "ZELKO_DRIVE_?";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        name.back() = letter;
        const char* value = std::getenv(name.c_str());
        // An empty variable counts as unset; it cannot take a letter away.
        if (value == nullptr || value[0] == '\0') continue;
        const std::string root = canonicalRoot(value);
        if (!root.empty()) map[letter - 'A'] = root;
    }
}

struct DriveState {
    std::mutex lock;
    std::optional<DriveMap> map;
};

DriveState& driveState()
{
    static DriveState state;
    return state;
}

// The caller must hold s.lock, and for as long as it uses the reference: resetDriveMap destroys
// the map behind it.
const DriveMap& currentMap(DriveState& s)
{
    if (!s.map) {
        DriveMap map;
        map['C' - 'A'] = "/";
        addMountedDrives(map);
        addConfiguredDrives(map);
        addEnvironmentDrives(map);
        s.map = std::move(map);
    }
    return *s.map;
}

}  // namespace

std::string nativePath(const std::string& path)
{
    if (!isDriveForm(path)) return path;
    std::string root;
    {
        auto& s = driveState();
        std::lock_guard guard(s.lock);
        root = currentMap(s)[upperAscii(path[0]) - 'A'];
    }
    // An empty result means the letter has no folder; a path not in drive form has already been
    // returned unchanged.
    if (root.empty()) return {};
    // "." and ".." are resolved here so that a path never climbs above its
    // drive's root, as on the systems this form comes from.
    std::string out = std::move(root);
    while (!out.empty() && out.back() == '/') out.pop_back();
    // The length of the root without its trailing slashes, which ".." may not cut into: 6 for
    // "/mnt/x", 0 for "/".
    const std::size_t floor = out.size();
    appendComponents(std::string_view(path).substr(2), out, true, floor);
    const char last = path.back();
    // A closing separator is kept only after a component: with D at /mnt/x, `D:\a\` gives
    // "/mnt/x/a/" but `D:\` gives "/mnt/x".
    if (out.size() > floor && (last == '\\' || last == '/')) out += '/';
    // Drive C alone was trimmed to nothing above and becomes the root again.
    if (out.empty()) out = "/";
    return out;
}

std::vector<char> driveLetters()
{
    auto& s = driveState();
    std::lock_guard guard(s.lock);
    const DriveMap& map = currentMap(s);
    std::vector<char> letters;
    for (std::size_t i = 0; i < map.size(); ++i)
        if (!map[i].empty()) letters.push_back(static_cast<char>('A' + i));
    return letters;
}

DriveInfo describeDrive(char letter)
{
    DriveInfo info;
    if (!isAsciiLetter(letter)) return info;
    {
        auto& s = driveState();
        std::lock_guard guard(s.lock);
        info.root = currentMap(s)[upperAscii(letter) - 'A'];
    }
    // These tests work on the copied root after the lock is released, so a slow disk does not hold
    // up other callers. Listing a folder and reaching what is in it take both R_OK and X_OK,
    // checked for the effective user.
    if (info.root.empty())
        info.status = DriveStatus::Unmapped;
    else if (!isDirectory(info.root))
        info.status = DriveStatus::Missing;
    else if (::faccessat(AT_FDCWD, info.root.c_str(), R_OK | X_OK, AT_EACCESS) != 0)
        info.status = DriveStatus::Unreadable;
    else
        info.status = DriveStatus::Ready;
    return info;
}

void resetDriveMap()
{
    auto& s = driveState();
    std::lock_guard guard(s.lock);
    s.map.reset();
}

}  // namespace platform
