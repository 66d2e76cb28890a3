#include "platform/delete.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

// The folder the walk starts from and the names below it, or no names when
// the path names nothing deletable. From a drive's root the walk stays on
// the drive's file system, as its scan did: a file system mounted under the
// drive since is not the drive.
struct Walk {
    std::string root;
    std::vector<std::string> names;
    bool oneFileSystem = false;
};

Walk planWalk(const std::string& path)
{
    Walk walk;
    if (path.empty() || path.back() == '\\' || path.back() == '/') return walk;
    std::string native;
    if (isDriveForm(path)) {
        walk.root = nativePath(path.substr(0, 2));
        native = nativePath(path);
        walk.oneFileSystem = true;
    } else if (path[0] == '/') {
        walk.root.assign(1, '/');  // not = "/": GCC 12 warns falsely of overlapping copies there
        native = path;
    }
    if (walk.root.empty() || native.compare(0, walk.root.size(), walk.root) != 0) return walk;
    std::size_t i = walk.root.size();
    while (i < native.size()) {
        std::size_t j = native.find('/', i);
        if (j == std::string::npos) j = native.size();
        std::string name = native.substr(i, j - i);
        // The drive map resolves dots already; a native path keeps them, and
        // they must not climb out of where the walk began.
        if (name == "." || name == "..") return {};
        if (!name.empty()) walk.names.push_back(std::move(name));
        i = j + 1;
    }
    return walk;
}

// Opens the folder that holds the last name, from the root, refusing links.
OwnedFd walkToFolder(const Walk& walk)
{
    // The root is the drive map's own, resolved when the map was read.
    OwnedFd folder(::open(walk.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat root {};
    if (folder && walk.oneFileSystem && ::fstat(folder.get(), &root) != 0) return {};
    for (std::size_t i = 0; folder && i + 1 < walk.names.size(); ++i) {
        folder.reset(::openat(folder.get(), walk.names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (folder && walk.oneFileSystem && (::fstat(folder.get(), &st) != 0 || st.st_dev != root.st_dev))
            folder.reset();
    }
    return folder;
}

std::string folderKey(const Walk& walk)
{
    std::string key = walk.root;
    for (std::size_t i = 0; i + 1 < walk.names.size(); ++i) key.append("/").append(walk.names[i]);
    return key;
}

bool removeIn(int folder, const std::string& name)
{
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) return false;
    // Read-only, as the owner's write permission says, protects a file; a
    // link's own bits mean nothing.
    if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return false;
    return ::unlinkat(folder, name.c_str(), 0) == 0;
}

}  // namespace

struct FileDeleter::State {
    std::string key;
    OwnedFd folder;
};

FileDeleter::FileDeleter() : state_(std::make_unique<State>()) {}
FileDeleter::~FileDeleter() = default;

bool FileDeleter::deleteFile(const std::string& path)
{
    const Walk walk = planWalk(path);
    if (walk.names.empty()) return false;
    std::string key = folderKey(walk);
    if (!state_->folder || key != state_->key) {
        state_->folder = walkToFolder(walk);
        state_->key = state_->folder ? std::move(key) : std::string();
        if (!state_->folder) return false;
    }
    return removeIn(state_->folder.get(), walk.names.back());
}

bool deleteFile(const std::string& path)
{
    return FileDeleter().deleteFile(path);
}

}  // namespace platform
