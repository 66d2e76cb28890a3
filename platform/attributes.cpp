#include "platform/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/files.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

constexpr const char* kXattr = "user.DOSATTRIB";
// Bits that live in the permissions and the file type, not in the xattr.
constexpr int kDerived = kAttrReadOnly | kAttrDirectory;
// Keeps a stored word from turning negative as an int, since -1 is how fileAttributes() says there
// is no word.
constexpr int kBitsMask = 0x7fffffff;

// The extended attribute as it is: absent, its bytes, or unreadable.
struct Stored {
    bool readable = false;
    std::optional<std::string> bytes;  // empty: none stored
};

// A plain file or a directory, held by one descriptor from the first look
// to the last change: a name swapped for another file or a link meanwhile
// changes nothing here. The descriptor only names the file (it may be
// unreadable, or ours without write permission); its changes go through
// the process's own view of it in /proc.
class Target {
public:
    static std::optional<Target> open(const std::string& path)
    {
        Target t;
        t.native_ = nativePath(path);
        if (t.native_.empty() || t.native_[0] != '/') return std::nullopt;
        t.fd_.reset(::open(t.native_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!t.fd_ || ::fstat(t.fd_.get(), &t.st_) != 0) return std::nullopt;
        if (!S_ISREG(t.st_.st_mode) && !S_ISDIR(t.st_.st_mode)) return std::nullopt;
        t.self_ = "/proc/self/fd/" + std::to_string(t.fd_.get());
        return t;
    }

    const struct stat& st() const { return st_; }
    const std::string& native() const { return native_; }
    bool changeMode(mode_t mode) const { return ::chmod(self_.c_str(), mode) == 0; }
    bool store(std::string_view bytes) const
    {
        return ::setxattr(self_.c_str(), kXattr, bytes.data(), bytes.size(), 0) == 0;
    }
    bool unstore() const { return ::removexattr(self_.c_str(), kXattr) == 0 || errno == ENODATA; }

    // Whatever its size: a record of another writer can be long.
    Stored stored() const
    {
        for (;;) {
            const ssize_t size = ::getxattr(self_.c_str(), kXattr, nullptr, 0);
            if (size < 0) return {errno == ENODATA, std::nullopt};
            std::string bytes(static_cast<std::size_t>(size), '\0');
            const ssize_t n = ::getxattr(self_.c_str(), kXattr, bytes.data(), bytes.size());
            if (n >= 0) {
                bytes.resize(static_cast<std::size_t>(n));
                return {true, std::move(bytes)};
            }
            if (errno != ERANGE) return {};  // else it grew in between: again
        }
    }

private:
    Target() = default;
    std::string native_;
    OwnedFd fd_;
    std::string self_;
    struct stat st_ {};
};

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
// Newer writers follow the hex text with a binary record after a NUL.
std::optional<int> storedBits(const Stored& stored)
{
    if (!stored.bytes) return std::nullopt;
    const std::string text = stored.bytes->substr(0, stored.bytes->find('\0'));
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text.c_str() + 2, &end, 16);
    if (end == text.c_str() + 2 || errno != 0) return std::nullopt;
    return static_cast<int>(v & kBitsMask) & ~kDerived;
}

int wordOf(const Target& t)
{
    const bool dir = S_ISDIR(t.st().st_mode);
    int word = storedBits(t.stored()).value_or(dir ? 0 : kAttrArchive);
    if (dir) word |= kAttrDirectory;
    if (!(t.st().st_mode & S_IWUSR)) word |= kAttrReadOnly;
    if (dotName(t.native())) word |= kAttrHidden;
    return word;
}

std::string hexText(int bits)
{
    char text[16];
    const int n = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(bits));
    return std::string(text, static_cast<std::size_t>(n));
}

// Puts back what a write changed before one of its parts failed: the xattr
// first (while the file may still be written), then the permissions. Says
// so when even that fails.
void restore(const Target& t, const Stored* xattr, std::optional<mode_t> mode)
{
    const bool flags = !xattr || (xattr->bytes ? t.store(*xattr->bytes) : t.unstore());
    const int flagsError = errno;
    const bool permissions = !mode || t.changeMode(*mode);
    if (!flags || !permissions)
        std::fprintf(stderr, "zelko: %s: its %s could not be put back: %s\n", t.native().c_str(),
                     flags ? "permissions" : "flags", std::strerror(flags ? errno : flagsError));
}

// All or nothing. Only a writer may change a user xattr: the owner's write
// permission is lent for the moment when the file is read-only now.
bool writeBits(const Target& t, int bits, mode_t before, mode_t after)
{
    const mode_t writable = before | S_IWUSR;
    const bool lent = writable != before;
    if (lent && !t.changeMode(writable)) return false;
    const Stored old = t.stored();
    const bool stored = old.readable && t.store(hexText(bits));
    if (stored && (after == writable || t.changeMode(after))) return true;
    restore(t, stored ? &old : nullptr, lent ? std::optional<mode_t>(before) : std::nullopt);
    return false;
}

}  // namespace

int fileAttributes(const std::string& path)
{
    const auto t = Target::open(path);
    return t ? wordOf(*t) : -1;
}

bool setFileAttributes(const std::string& path, int word)
{
    const auto t = Target::open(path);
    if (!t || word < 0) return false;
    const int current = wordOf(*t);
    const mode_t before = t->st().st_mode & 07777;
    mode_t after = before;
    if (!(word & kAttrReadOnly))
        after |= S_IWUSR;
    else if (before & S_IWUSR)
        after &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    const int bits = word & ~kDerived;
    if ((current & ~kDerived) != bits) return writeBits(*t, bits, before, after);
    return after == before || t->changeMode(after);
}

std::optional<FileTime> fileTime(const std::string& path)
{
    const std::string native = nativePath(path);
    if (native.empty() || native[0] != '/') return std::nullopt;
    struct statx sx {};
    if (statx(AT_FDCWD, native.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &sx) != 0) return std::nullopt;
    const time_t seconds = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    struct tm local {};
    if (!localtime_r(&seconds, &local)) return std::nullopt;
    return FileTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace platform
