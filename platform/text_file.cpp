#include "platform/text_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "platform/files.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

// --- GBK ----------------------------------------------------------------------

class Converter {
public:
    explicit Converter(const char* to) : cd_(::iconv_open(to, "UTF-8")) {}
    ~Converter()
    {
        if (ok()) ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of the well-formed UTF-8 [in, in + size) as it can,
    // appending to `out`; returns how many bytes it consumed. Stops before a
    // character the target lacks.
    std::size_t convert(const char* in, std::size_t size, std::string& out)
    {
        std::size_t done = 0;
        while (done < size) {
            // Small slices: on a character it lacks, iconv converts its whole
            // input again to find where it stopped.
            std::size_t slice = std::min<std::size_t>(size - done, 256);
            while (done + slice < size && (static_cast<unsigned char>(in[done + slice]) & 0xC0) == 0x80) --slice;
            char* src = const_cast<char*>(in + done);
            std::size_t left = slice;
            char buffer[1024];
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t r = ::iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            done += slice - left;
            if (r == static_cast<std::size_t>(-1)) break;
        }
        return done;
    }

private:
    iconv_t cd_;
};

// Length of the well-formed UTF-8 sequence at `s[i]`, 0 if there is none
// (stray continuation, overlong form, surrogate, past U+10FFFF, cut short).
std::size_t sequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        n = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

// --- Writing ------------------------------------------------------------------

WriteResult failure(int err)
{
    WriteResult r;
    switch (err) {
    case EACCES:
    case EPERM: r.error = WriteError::NoAccess; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: r.error = WriteError::DiskFull; break;
    case ENOENT:
    case ENOTDIR: r.error = WriteError::NoFolder; break;
    case EISDIR: r.error = WriteError::NotAFile; break;
    case EROFS: r.error = WriteError::ReadOnlyVolume; break;
    default: r.error = WriteError::Other; break;
    }
    r.detail = std::strerror(err);
    return r;
}

// A new file beside the target; removed unless it took the target's name.
class TempFile {
public:
    explicit TempFile(const std::string& target)
    {
        const auto slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        // Short enough that the temporary name stays within a name's limit.
        const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1, 200);
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = folder + "." + name + "." + std::to_string(random() % 1000000000ULL) + ".tmp";
            fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
            if (fd_ || errno != EEXIST) break;
        }
        error_ = fd_ ? 0 : errno;
        created_ = static_cast<bool>(fd_);
    }
    ~TempFile()
    {
        fd_.reset();
        if (created_ && !kept_) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int error() const { return error_; }
    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    bool close() { return fd_.close(); }
    void keep() { kept_ = true; }

private:
    std::string path_;
    OwnedFd fd_;
    int error_ = 0;
    bool created_ = false;
    bool kept_ = false;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// An existing target that we may not write stays as it is; its permissions
// carry over to the new content otherwise.
int checkTarget(const std::string& path, int fd)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return 0;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    ::fchmod(fd, st.st_mode & 07777);
    return 0;
}

// Where the next Unicode tag character (U+E0000-U+E007F, as in flag emoji)
// starts in the well-formed [from, end), or `end`. glibc's converters drop a
// tag character the target lacks instead of stopping at it, so GBK must not
// be handed one.
std::size_t nextTagCharacter(std::string_view utf8, std::size_t from, std::size_t end)
{
    for (std::size_t i = from; i + 2 < end; ++i) {
        if (utf8[i] == '\xF3' && utf8[i + 1] == '\xA0' && (utf8[i + 2] == '\x80' || utf8[i + 2] == '\x81')) return i;
    }
    return end;
}

// The rename itself reaches the disk only with its folder; without this a
// power cut can bring back the old file, or none.
void syncFolderOf(const std::string& target)
{
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

}  // namespace

std::string toGbk(std::string_view utf8)
{
    Converter gbk("GBK"), gb18030("GB18030");
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // The longest well-formed stretch from here.
        std::size_t end = i;
        while (end < utf8.size()) {
            const std::size_t n = sequenceLength(utf8, end);
            if (n == 0) break;
            end += n;
        }
        while (i < end) {
            const std::size_t stop = nextTagCharacter(utf8, i, end);
            i += gbk.ok() ? gbk.convert(utf8.data() + i, stop - i, out) : 0;
            if (i >= end) break;
            // A character GBK lacks: its GB18030 form, or its own bytes if even that fails.
            const std::size_t n = sequenceLength(utf8, i);
            const std::size_t done = gb18030.ok() ? gb18030.convert(utf8.data() + i, n, out) : 0;
            if (done != n) out.append(utf8.data() + i + done, n - done);
            i += n;
        }
        if (i < utf8.size()) out += utf8[i++];  // a byte that is not UTF-8, as it is
    }
    return out;
}

WriteResult writeFileReplacing(const std::string& path, std::string_view bytes)
{
    const std::string target = nativePath(path);
    if (target.empty() || target.back() == '/') return failure(target.empty() ? ENOENT : EISDIR);
    TempFile temp(target);
    if (temp.error() != 0) return failure(temp.error());
    if (const int err = checkTarget(target, temp.fd()); err != 0) return failure(err);
    if (!writeAll(temp.fd(), bytes) || ::fsync(temp.fd()) != 0 || !temp.close()) return failure(errno);
    if (::rename(temp.path().c_str(), target.c_str()) != 0) return failure(errno);
    temp.keep();
    syncFolderOf(target);
    return {};
}

WriteResult writeGbkTextFile(const std::string& path, std::string_view text)
{
    return writeFileReplacing(path, toGbk(text));
}

}  // namespace platform
