/*
 * Builds one attribute word from a file's type, its name, the owner's write bit and hex text in an
 * extended attribute. Reading and writing both start at target(), and wordOf() merges the sources.
 * A write touches only what differs, the extended attribute before the final mode, and StoredCopy
 * undoes the first when the second fails. fileTime() stands apart and asks statx() directly.
 */
#include "platform/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/files.h"

namespace platform {

namespace {

constexpr const char* kXattr = "user.DOSATTRIB";
// Bits that live in the permissions and the file type, not in the xattr.
constexpr int kDerived = kAttrReadOnly | kAttrDirectory;
// Keeps a stored word from turning negative as an int, since -1 is how fileAttributes() says there
// is no word.
constexpr int kBitsMask = 0x7fffffff;

// A file or directory the attribute word applies to.
struct Target {
    std::string native;
    // A snapshot from target(): it still shows the old mode after changeMode().
    struct stat st {};
};

std::optional<Target> target(const std::string& path)
{
    Target t;
    t.native = nativePath(path);
    if (t.native.empty() || t.native[0] != '/') return std::nullopt;
    if (lstat(t.native.c_str(), &t.st) != 0) return std::nullopt;
    if (!S_ISREG(t.st.st_mode) && !S_ISDIR(t.st.st_mode)) return std::nullopt;
    return t;
}

// Trailing slashes are skipped first, so "/a/.cfg/" is judged by ".cfg"; "." and ".." do not count
// as hidden.
bool dotName(const std::string& native)
{
    std::size_t end = native.find_last_not_of('/');
    if (end == std::string::npos) return false;
    const std::size_t start = native.rfind('/', end) + 1;
    const std::string name = native.substr(start, end - start + 1);
    return name.size() > 1 && name[0] == '.' && name != "..";
}

// The stored word, or empty when nothing (or nothing readable) is stored.
std::optional<int> storedBits(const std::string& native)
{
    char buf[256];
    const ssize_t n = lgetxattr(native.c_str(), kXattr, buf, sizeof buf - 1);
    // The shortest valid text, such as "0x2", has three characters; a failed read gives -1 and
    // ends here too.
    if (n < 3) return std::nullopt;
    buf[n] = '\0';  // newer writers follow the text with a binary record after a NUL
    if (buf[0] != '0' || (buf[1] != 'x' && buf[1] != 'X')) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(buf + 2, &end, 16);
    if (end == buf + 2 || errno != 0) return std::nullopt;
    return static_cast<int>(v & kBitsMask) & ~kDerived;
}

int wordOf(const Target& t)
{
    const bool dir = S_ISDIR(t.st.st_mode);
    // The default applies only when nothing is stored, so a stored 0 stays 0. A read-only plain
    // file named ".a" with nothing stored reads as 32 + 1 + 2 = 35.
    int word = storedBits(t.native).value_or(dir ? 0 : kAttrArchive);
    if (dir) word |= kAttrDirectory;
    if (!(t.st.st_mode & S_IWUSR)) word |= kAttrReadOnly;
    if (dotName(t.native)) word |= kAttrHidden;
    return word;
}

bool changeMode(const Target& t, mode_t mode)
{
    return fchmodat(AT_FDCWD, t.native.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

bool store(const Target& t, int bits)
{
    char text[16];
    const int n = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(bits));
    return lsetxattr(t.native.c_str(), kXattr, text, static_cast<size_t>(n), 0) == 0;
}

// The xattr as it was, to put back when the rest of a write fails.
class StoredCopy {
public:
    // Keeps a reference to the target, which must outlive this copy, and has to be made before
    // store() overwrites the value.
    explicit StoredCopy(const Target& t) : t_(t)
    {
        const ssize_t n = lgetxattr(t.native.c_str(), kXattr, bytes_.data(), bytes_.size());
        had_ = n >= 0;
        size_ = had_ ? static_cast<size_t>(n) : 0;
    }
    void restore() const
    {
        if (had_) lsetxattr(t_.native.c_str(), kXattr, bytes_.data(), size_, 0);
        else lremovexattr(t_.native.c_str(), kXattr);
    }

private:
    const Target& t_;
    std::array<char, 1024> bytes_{};
    bool had_ = false;
    size_t size_ = 0;
};

}  // namespace

int fileAttributes(const std::string& path)
{
    const auto t = target(path);
    return t ? wordOf(*t) : -1;
}

bool setFileAttributes(const std::string& path, int word)
{
    const auto t = target(path);
    if (!t || word < 0) return false;
    const int current = wordOf(*t);
    // Drops the file type but keeps the setuid, setgid and sticky bits, so a later chmod carries
    // them along.
    const mode_t before = t->st.st_mode & 07777;
    const bool readOnly = word & kAttrReadOnly;
    mode_t after = before;
    if (!readOnly) after |= S_IWUSR;
    else if (before & S_IWUSR) after &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);

    const int bits = word & ~kDerived;
    // Compares with the word as read, defaults included: writing 33 to a 0644 file with nothing
    // stored leaves the attribute alone and only changes the mode to 0444.
    if ((current & ~kDerived) != bits) {
        // Only a writer may change a user xattr: lend the owner write
        // permission for the moment if the file is read-only now.
        const mode_t writable = before | S_IWUSR;
        if (writable != before && !changeMode(*t, writable)) return false;
        const StoredCopy old(*t);
        if (!store(*t, bits)) {
            if (writable != before) changeMode(*t, before);
            return false;
        }
        // Also takes back lent permission: a 0444 file that stays read-only was raised to 0644
        // above and returns to 0444 here. If that fails the file is still writable, which
        // restore() needs.
        if (after != writable && !changeMode(*t, after)) {
            old.restore();
            return false;
        }
        return true;
    }
    return after == before || changeMode(*t, after);
}

// Does not go through target(), so links, pipes and devices have a time although they have no
// attribute word.
std::optional<FileTime> fileTime(const std::string& path)
{
    const std::string native = nativePath(path);
    if (native.empty() || native[0] != '/') return std::nullopt;
    struct statx sx {};
    if (statx(AT_FDCWD, native.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &sx) != 0)
        return std::nullopt;
    // statx() can succeed without a birth time; only the returned mask tells.
    const time_t seconds = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    struct tm local {};
    if (!localtime_r(&seconds, &local)) return std::nullopt;
    return FileTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace platform
