// Replacing a whole file so that it is either the old one or the new one.
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/files.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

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

// What an existing name is when it is neither a file nor a folder.
WriteResult notRegular(mode_t mode)
{
    const char* what = S_ISFIFO(mode) ? "a named pipe" : S_ISSOCK(mode) ? "a socket" : "a device";
    return {WriteError::NotRegular, std::string("not a regular file: ") + what};
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where a save lands: the name itself, or the name at the end of its links,
// so that a link stays a link and the file it names gets the bytes.
struct Landing {
    std::string path;
    bool exists = false;
    struct stat st {};
};

int land(const std::string& path, Landing& out)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            out = {at, false, {}};
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            out = {at, true, st};
            return 0;
        }
        std::string next(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), next.data(), next.size());
        if (n < 0) return errno;
        if (static_cast<std::size_t>(n) == next.size()) return ENAMETOOLONG;  // grew since the lstat
        next.resize(static_cast<std::size_t>(n));
        at = next.empty() || next[0] == '/' ? next : folderOf(at) + next;
    }
    return ELOOP;
}

// An existing file must be a regular one that we may write; a pipe or a
// device would be replaced by a plain file under its name.
WriteResult checkLanding(const Landing& l)
{
    if (!l.exists) return {};
    if (S_ISDIR(l.st.st_mode)) return failure(EISDIR);
    if (!S_ISREG(l.st.st_mode)) return notRegular(l.st.st_mode);
    if (::faccessat(AT_FDCWD, l.path.c_str(), W_OK, AT_EACCESS) != 0) return failure(errno);
    return {};
}

// A new file beside the target; removed unless it took the target's name.
class TempFile {
public:
    explicit TempFile(const std::string& target)
    {
        const std::string folder = folderOf(target);
        // Short enough that the temporary name stays within a name's limit.
        const std::string name = target.substr(folder.size(), 200);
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

enum class Owner { Kept, NotOurs, Failed };

// The new file takes the old one's owner, group and permissions. Only root
// may give a file away: for anyone else a file of someone else's stays
// theirs by being written over instead.
Owner keepOwnerAndMode(int fd, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0) return Owner::Failed;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return errno == EPERM ? Owner::NotOurs : Owner::Failed;
    // After the owner: a change of owner clears the set-id bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? Owner::Kept : Owner::Failed;
}

// The rename itself reaches the disk only with its folder; without this a
// power cut can bring back the old file, or none. A folder we may not read
// cannot be synced, and says nothing about the save.
int syncFolderOf(const std::string& target)
{
    const std::string folder = folderOf(target);
    const OwnedFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return 0;
    return ::fsync(fd.get()) == 0 || errno == EINVAL ? 0 : errno;
}

// Over the file itself, when a new one could not be given its owner: room
// for the new bytes is taken first, so that a full disk fails before the
// old bytes are touched.
WriteResult writeInPlace(const Landing& l, std::string_view bytes)
{
    OwnedFd fd(::open(l.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return failure(errno);
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    const auto size = static_cast<off_t>(bytes.size());
    if (size > st.st_size && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, st.st_size, size - st.st_size) != 0 &&
        errno != EOPNOTSUPP)
        return failure(errno);
    if (!writeAll(fd.get(), bytes) || ::ftruncate(fd.get(), size) != 0 || ::fsync(fd.get()) != 0 || !fd.close())
        return failure(errno);
    return {};
}

}  // namespace

WriteResult writeFileReplacing(const std::string& path, std::string_view bytes)
{
    const std::string named = nativePath(path);
    if (named.empty() || named.back() == '/') return failure(named.empty() ? ENOENT : EISDIR);
    Landing target;
    if (const int err = land(named, target); err != 0) return failure(err);
    if (WriteResult r = checkLanding(target); !r.ok()) return r;
    TempFile temp(target.path);
    if (temp.error() != 0) return failure(temp.error());
    if (target.exists) {
        const Owner owner = keepOwnerAndMode(temp.fd(), target.st);
        if (owner == Owner::Failed) return failure(errno);
        if (owner == Owner::NotOurs) return writeInPlace(target, bytes);
    }
    if (!writeAll(temp.fd(), bytes) || ::fsync(temp.fd()) != 0 || !temp.close()) return failure(errno);
    if (::rename(temp.path().c_str(), target.path.c_str()) != 0) return failure(errno);
    temp.keep();
    if (const int err = syncFolderOf(target.path); err != 0) return failure(err);
    return {};
}

}  // namespace platform
