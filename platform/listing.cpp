#include "platform/listing.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform::detail {

namespace {

std::atomic<std::uint64_t> reads{0};

// Bytes of the character at s[i]: a well-formed UTF-8 sequence, else one byte.
inline std::size_t charLength(const unsigned char* s, std::size_t i, std::size_t n)
{
    const unsigned c = s[i];
    if (c < 0x80) return 1;
    std::size_t len;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;  // overlong
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    if (n - i < len || s[i + 1] < lo || s[i + 1] > hi) return 1;
    for (std::size_t k = 2; k < len; ++k)
        if ((s[i + k] & 0xC0) != 0x80) return 1;
    return len;
}

// Greedy match that backs up only to the last `*`: a later `*` can always
// absorb what an earlier one would have, so older stars never need a retry
// and the cost stays O(pattern x name).
template <bool Fold>
bool matchWild(std::string_view pattern, std::string_view name)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    const auto* s = reinterpret_cast<const unsigned char*>(name.data());
    const std::size_t np = pattern.size(), ns = name.size();
    std::size_t pi = 0, si = 0;
    std::size_t afterStar = std::string_view::npos, starFrom = 0;
    while (si < ns) {
        if (pi < np) {
            const unsigned char pc = p[pi];
            if (pc == '*') {
                afterStar = ++pi;
                starFrom = si;
                continue;
            }
            if (pc == '?') {
                ++pi;
                si += charLength(s, si, ns);
                continue;
            }
            // A literal matches the name's whole character, never a part of
            // it: else a stray lead byte in the pattern would leave `?` or
            // `*` the rest of a character to take.
            const std::size_t len = charLength(s, si, ns);
            if (len == 1 ? (Fold ? fold(pc) == fold(s[si]) : pc == s[si])
                         : np - pi >= len && std::memcmp(p + pi, s + si, len) == 0) {
                pi += len;
                si += len;
                continue;
            }
        }
        if (afterStar == std::string_view::npos) return false;
        starFrom += charLength(s, starFrom, ns);
        pi = afterStar;
        si = starFrom;
    }
    while (pi < np && p[pi] == '*') ++pi;
    return pi == np;
}

// A listing may be reused only if any later change of the directory must
// give it a different ctime. File systems stamp changes from the coarse
// real-time clock, so a ctime before the moment reading began qualifies; a
// whole-second ctime hints at a file system with coarse stamps (up to 2 s).
bool settledBefore(const timespec& changed, const timespec& readStart)
{
    if (changed.tv_nsec == 0) return changed.tv_sec + 2 <= readStart.tv_sec;
    return changed < readStart;
}

}  // namespace

bool matchWildFolding(std::string_view pattern, std::string_view name) { return matchWild<true>(pattern, name); }

bool wholeCharacters(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = charLength(s, i, text.size());
        if (len == 1 && s[i] >= 0x80) return false;
        i += len;
    }
    return true;
}
bool matchWildLowered(std::string_view pattern, std::string_view name) { return matchWild<false>(pattern, name); }

// A directory in drive or native form as a normalised absolute native path.
bool directoryPath(std::string_view dir, std::string& out)
{
    out.clear();
    if (isDriveForm(dir)) {
        const std::string root = nativePath(std::string(dir.substr(0, 2)));
        if (root.empty()) return false;
        appendComponents(root, out, false);
        appendComponents(dir.substr(2), out, true, out.size());  // never above the drive's root
        return true;
    }
    if (dir.empty() || dir[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
        appendComponents(cwd, out, false);
    }
    appendComponents(dir, out, false);
    return true;
}

bool splitFilePath(std::string_view path, std::string_view& dir, std::string_view& name)
{
    const bool drive = isDriveForm(path);
    dir = {};
    name = path;
    if (const auto sep = path.find_last_of(drive ? "\\/" : "/"); sep != std::string_view::npos) {
        dir = path.substr(0, sep + 1);
        name = path.substr(sep + 1);
    } else if (drive) {
        dir = path.substr(0, 2);
        name = path.substr(2);
    }
    return !name.empty() && name != "." && name != "..";
}

timespec coarseNow(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return t;
}

std::uint64_t listingReads() { return reads.load(std::memory_order_relaxed); }

bool readListing(int fd, const struct stat& st, const timespec& readStart, Listing& out, std::vector<char>& buffer)
{
    reads.fetch_add(1, std::memory_order_relaxed);
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    out.mtime = st.st_mtim;
    out.ctime = st.st_ctim;
    out.reusable = settledBefore(st.st_ctim, readStart);
    out.names.clear();
    out.lowered.clear();
    out.entries.clear();
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            const std::size_t length = std::strlen(name);
            // A name with a backslash would name another file once written
            // in drive form and parsed back, so it is never offered.
            if (std::memchr(name, '\\', length) != nullptr) continue;
            EntryKind kind = kFile;
            bool large = false;
            if (d->d_type == DT_LNK) continue;
            if (d->d_type == DT_DIR || d->d_type == DT_UNKNOWN) {
                struct stat entry {};
                if (::fstatat(fd, name, &entry, kStatFlags) != 0) continue;  // gone already
                if (S_ISLNK(entry.st_mode)) continue;
                if (S_ISDIR(entry.st_mode)) {
                    if (entry.st_dev != st.st_dev) continue;  // a mount point: another drive
                    kind = kDirectory;
                    large = entry.st_size >= kLargeDirectoryBytes;
                }
            }
            const auto offset = static_cast<std::uint32_t>(out.names.size());
            out.names.append(name, length);
            for (std::size_t i = 0; i < length; ++i)
                out.lowered += static_cast<char>(fold(static_cast<unsigned char>(name[i])));
            out.entries.push_back(Entry{offset, static_cast<std::uint32_t>(length), kind, large});
        }
    }
    const Listing& l = out;
    std::sort(out.entries.begin(), out.entries.end(), [&l](const Entry& a, const Entry& b) {
        const int byFold = l.lower(a).compare(l.lower(b));
        return byFold != 0 ? byFold < 0 : l.name(a) < l.name(b);
    });
    return true;
}

}  // namespace platform::detail
