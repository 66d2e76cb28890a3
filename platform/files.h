// Files and drives for programs that speak in drive letters: `C:\TEMP\a.tmp`.
// The drive map turns a letter into a directory, wildcards follow the rules
// users of drive-letter systems know, and a directory search yields bare names
// in a stable order. Searches never follow a symbolic link and never leave the
// file system of the directory they list, so a walk cannot loop or wander off
// its drive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// --- Drives -----------------------------------------------------------------
//
// C: is `/`; D:, E:, ... are the other mounted block-device file systems in
// mount order. `[drives]` in $XDG_CONFIG_HOME/zelko/settings.ini (`D=/mnt/x`)
// overrides that, and ZELKO_DRIVE_<letter> overrides both. Roots are resolved
// to their real path once, when the map is read.

// `X:`, `X:\a\b` or `x:/a/b` -> native path; "" when the letter is unmapped.
// Anything that is not in drive form (an absolute native path, say) comes
// back unchanged.
std::string nativePath(const std::string& path);

// The mapped letters, upper case, sorted.
std::vector<char> driveLetters();

// The map is read once per process; this makes the next call read it again.
void resetDriveMap();

// What a letter stands for, as a walk of it would find it now.
enum class DriveStatus {
    Ready,       // a folder this process may list
    Unmapped,    // the letter names no folder
    Missing,     // the folder it names is not there, or is no folder
    Unreadable,  // the folder may not be listed
};
struct DriveInfo {
    DriveStatus status = DriveStatus::Unmapped;
    std::string root;  // the folder the letter names; "" when unmapped
};
DriveInfo describeDrive(char letter);

// --- Folders as a folder box shows them -----------------------------------

// One folder on the way from the root to a path: the path that names it, in
// the form the path was given in, and the name shown for it (the root's is
// its path).
struct FolderStep {
    std::string path;
    std::string name;
    bool operator==(const FolderStep&) const = default;
};

// The root, every folder under it down to `path`, and `path` itself: for
// `Q:\a\b`, Q:\ then Q:\a then Q:\a\b; for `/tmp/x`, / then /tmp then
// /tmp/x. Repeated and trailing separators are dropped; "" gives nothing.
std::vector<FolderStep> folderChain(const std::string& path);

// `name` inside `folder`, with the separator of the folder's form.
std::string childPath(const std::string& folder, const std::string& name);

// The last component of a path in either form: `a.mp3` for `Q:\m\a.mp3`.
std::string fileNameOf(const std::string& path);

// --- Wildcards --------------------------------------------------------------

// `*` any run (also empty), `?` one character (one UTF-8 sequence, or one
// stray byte), ASCII letters compare case-insensitively, `*.*` matches every
// name, dot or not. Linear in practice, never exponential.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// --- Find -------------------------------------------------------------------

constexpr int kFindFiles = 0;         // everything that is neither a directory nor a link
constexpr int kFindDirectories = 16;  // subdirectories on the same file system

// One search: `findFirst("C:\\TEMP\\*.tmp", kFindFiles)` then `findNext()`
// until it returns "". The directory part is everything up to the last `\` or
// `/`. Names come bare, ordered case-insensitively (ties by bytes). A missing,
// unreadable or vanished directory yields nothing. Names containing `\` are
// never yielded: written back in drive form they would name another file.
//
// All searches of one directory share one read of it while it is unchanged;
// the searches one finder makes of the directory it read first share that
// read outright (a finder serves one directory visit). Finders may be
// nested (a walk keeps the parent's directory search open while it searches
// the children).
class FileFinder {
public:
    FileFinder();
    ~FileFinder();
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    std::string findFirst(std::string_view pattern, int filter);
    std::string findNext();
    void endFind();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether anything is at the path, in drive form or absolute (a link counts
// as itself).
bool pathExists(const std::string& path);

// Whether the path names a folder (through a link, as opening it would).
bool folderExists(const std::string& path);

// Size of the file in bytes, without following a link (a link's own size);
// 0 for directories, devices and anything that cannot be sized.
std::int64_t fileSize(const std::string& path);

// The sizes of `count` files, `pathAt(i)` naming the i-th, each as fileSize
// gives it, added up with every path counted once however often it is
// named. Every path is asked for before any file is sized. Each folder is
// opened once for the run of its files, and a long list is sized on several
// threads; meanwhile `whileSizing`, if given, runs on the calling thread
// every few milliseconds.
std::int64_t totalFileSize(std::size_t count, const std::function<std::string(std::size_t)>& pathAt,
                           const std::function<void()>& whileSizing = {});

// How many times a directory's entries have been read so far in this process.
std::uint64_t directoryReadCount();

// Closes the directories held open for walking and forgets the last listing.
// A process that changes its user id must call this first: what root read
// must not be served to someone else.
void releaseFindCache();

}  // namespace platform
