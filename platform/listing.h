// What a directory search is made of, shared by the finder and the read-ahead
// of walks: wildcard patterns, one sorted read of a directory, and the native
// form of a directory given in drive form. Private to platform/.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

inline unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// The wildcard rules of files.h; the first compares ASCII letters folded, the
// second expects pattern and name lowered already.
bool matchWildFolding(std::string_view pattern, std::string_view name);
bool matchWildLowered(std::string_view pattern, std::string_view name);
// No stray byte: every character a well-formed sequence.
bool wholeCharacters(std::string_view text);

inline bool matchesEverything(std::string_view pattern) { return pattern == "*" || pattern == "*.*"; }

// A search's pattern, lowered and sorted into the shape that scans fastest.
struct Pattern {
    enum Kind { Nothing, All, Exact, Prefix, Suffix, General };
    Kind kind = Nothing;
    std::string text;  // lowered; for Prefix and Suffix the literal only

    void compile(std::string_view raw)
    {
        text.clear();
        for (char c : raw) text += static_cast<char>(fold(static_cast<unsigned char>(c)));
        if (text.empty()) {
            kind = Nothing;
        } else if (matchesEverything(text)) {
            kind = All;
        } else if (text.find_first_of("*?") == std::string::npos) {
            kind = Exact;
        } else if (text.front() == '*' && text.find_first_of("*?", 1) == std::string::npos &&
                   static_cast<unsigned char>(text[1]) < 0x80) {
            // An ASCII byte always starts a character, so a plain byte suffix
            // test agrees with the character-wise rules.
            kind = Suffix;
            text.erase(0, 1);
        } else if (text.back() == '*' && text.find_first_of("*?") == text.size() - 1 &&
                   wholeCharacters(std::string_view(text).substr(0, text.size() - 1))) {
            // A literal of whole characters ends where a character of the name
            // ends, so a byte prefix test agrees with the character-wise rules.
            kind = Prefix;
            text.pop_back();
        } else {
            kind = General;
        }
    }

    bool matches(std::string_view lowered) const
    {
        switch (kind) {
        case Nothing: return false;
        case All: return true;
        case Exact: return lowered == text;
        case Prefix: return lowered.substr(0, text.size()) == text;
        case Suffix: return lowered.size() >= text.size() && lowered.substr(lowered.size() - text.size()) == text;
        case General: return matchWildLowered(text, lowered);
        }
        return false;
    }
};

// Every lookup here refuses links, so neither a walk nor a size query can be
// led out of the tree it was given.
constexpr int kPathOpen = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kReadOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kStatFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

// A directory in drive or native form as a normalised absolute native path.
bool directoryPath(std::string_view dir, std::string& out);

// A file's path as its directory (drive form, native, or "" for the current
// one) and its name; false when it names no file (no name, "." or "..").
bool splitFilePath(std::string_view path, std::string_view& dir, std::string_view& name);

// A link's size is that of the link itself; directories and devices have none.
inline std::int64_t sizeOfEntry(const struct stat& st)
{
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
}

enum EntryKind : std::uint8_t { kFile, kDirectory };

// A directory whose own size is at least this holds thousands of names on
// the common file systems (20 bytes a name on tmpfs, a 4 KiB block per
// hundred or so on ext4): reading it takes long enough to be worth knowing
// before it is read.
constexpr off_t kLargeDirectoryBytes = 64 * 1024;

struct Entry {
    std::uint32_t offset;  // into names and lowered
    std::uint32_t length;
    EntryKind kind;
    bool large = false;  // a directory of kLargeDirectoryBytes or more
};

// One read of a directory: only what a search may yield (no links, no
// directories of other file systems, no "." or ".."), sorted.
struct Listing {
    std::string path;  // normalised, as it was asked for
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
    bool reusable = false;  // false when a change could hide behind equal timestamps
    std::string names;
    std::string lowered;
    std::vector<Entry> entries;

    std::string_view name(const Entry& e) const { return std::string_view(names).substr(e.offset, e.length); }
    std::string_view lower(const Entry& e) const { return std::string_view(lowered).substr(e.offset, e.length); }
};

inline bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
inline bool operator<(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

timespec coarseNow(clockid_t clock);

// Reads the open directory `fd` (whose fstat is `st`) into `out`, with
// `buffer` as scratch; `readStart` is the real-time coarse clock before the
// open, which tells whether the listing may be reused.
bool readListing(int fd, const struct stat& st, const timespec& readStart, Listing& out, std::vector<char>& buffer);

// How many times readListing ran in this process, on any thread.
std::uint64_t listingReads();

}  // namespace platform::detail
