#include "platform/files.h"
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/listing.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

using namespace detail;

// The directories of the current walk stay open, so that each visit opens one
// component relative to its parent instead of resolving a path from the root
// (which also lifts the PATH_MAX limit). The deepest kWindow levels keep their
// descriptors, plus every stride-th level further up; a level without one is
// reopened from the nearest level above that has one. They are closed as soon
// as no search is running, so a finished scan does not keep a disk busy.
class FindCache {
public:
    std::shared_ptr<const Listing> list(const std::string& dir);
    std::int64_t sizeOf(const std::string& dir, const std::string& name);
    void release();
    void searchStarted() { ++searches_; }
    void searchEnded();
    void closeIfIdle();
    bool idle() const { return searches_ == 0; }

    std::mutex lock;

private:
    struct Level {
        std::size_t end;  // the level's path is path_.substr(0, end)
        OwnedFd fd;
    };

    static constexpr std::size_t kWindow = 32;
    static constexpr std::size_t kMaxCheckpoints = 128;
    // After this long without a search the open directories may be stale
    // (renamed, replaced); the next search starts again from the root.
    static constexpr long kIdleSeconds = 2;

    bool begin();
    int openDir(const std::string& target, std::size_t end);
    int fdAt(std::size_t level);
    void push(std::size_t end, OwnedFd fd);
    std::string_view component(std::size_t level) const;
    std::shared_ptr<Listing> unchanged(const std::string& dir, int parent);

    std::string path_;
    std::vector<Level> levels_;
    std::size_t stride_ = kWindow;
    timespec lastUse_{};
    std::string nameBuf_;
    std::vector<char> buffer_ = std::vector<char>(32 * 1024);
    std::shared_ptr<Listing> last_;
    std::shared_ptr<Listing> spare_;
    int searches_ = 0;
};

FindCache& findCache()
{
    static FindCache cache;
    return cache;
}

bool FindCache::begin()
{
    const timespec now = coarseNow(CLOCK_MONOTONIC_COARSE);
    if (now.tv_sec - lastUse_.tv_sec > kIdleSeconds) {
        levels_.clear();
        path_.clear();
    }
    lastUse_ = now;
    if (levels_.empty()) {
        OwnedFd root(::open("/", kPathOpen));
        if (!root) return false;
        levels_.push_back(Level{0, std::move(root)});
        stride_ = kWindow;
    }
    return true;
}

std::string_view FindCache::component(std::size_t level) const
{
    const std::size_t from = levels_[level - 1].end + 1;
    return std::string_view(path_).substr(from, levels_[level].end - from);
}

int FindCache::fdAt(std::size_t level)
{
    std::size_t open = level;
    while (!levels_[open].fd) --open;  // level 0 always has one
    for (std::size_t k = open + 1; k <= level; ++k) {
        nameBuf_.assign(component(k));
        OwnedFd fd(::openat(levels_[k - 1].fd.get(), nameBuf_.c_str(), kPathOpen));
        if (!fd) return -1;
        levels_[k].fd = std::move(fd);
        // Reopened only as a step on the way down: keep it only if it is a level we hold on to.
        const std::size_t prev = k - 1;
        if (prev > open && prev % stride_ != 0 && prev + kWindow < levels_.size()) levels_[prev].fd.reset();
    }
    return levels_[level].fd.get();
}

void FindCache::push(std::size_t end, OwnedFd fd)
{
    levels_.push_back(Level{end, std::move(fd)});
    const std::size_t top = levels_.size() - 1;
    if (top > kWindow && (top - kWindow) % stride_ != 0) levels_[top - kWindow].fd.reset();
    if (top / stride_ > kMaxCheckpoints) {
        stride_ *= 2;
        for (std::size_t k = 1; k + kWindow <= top; ++k)
            if (k % stride_ != 0) levels_[k].fd.reset();
    }
}

// Makes the open levels describe `target` (normalised, "/a/b") and returns
// the descriptor of its prefix that ends at `end` (0 for the root, else the
// end of a component).
int FindCache::openDir(const std::string& target, std::size_t end)
{
    // Levels are kept while they are a prefix of the new target.
    const std::size_t common =
        std::mismatch(path_.begin(), path_.begin() + std::min(path_.size(), target.size()), target.begin()).first -
        path_.begin();
    auto beyond = std::upper_bound(levels_.begin() + 1, levels_.end(), common,
                                   [](std::size_t v, const Level& l) { return v < l.end; });
    std::size_t keep = beyond - levels_.begin();
    if (keep > 1) {
        const std::size_t e = levels_[keep - 1].end;
        if (e != target.size() && target[e] != '/') --keep;
    }
    levels_.resize(keep);
    path_.assign(target);

    auto at =
        std::lower_bound(levels_.begin(), levels_.end(), end, [](const Level& l, std::size_t v) { return l.end < v; });
    if (at != levels_.end() && at->end == end) return fdAt(at - levels_.begin());

    int parent = fdAt(levels_.size() - 1);
    std::size_t pos = levels_.back().end;
    while (parent >= 0 && pos < end) {
        std::size_t next = path_.find('/', pos + 1);
        if (next == std::string::npos) next = path_.size();
        nameBuf_.assign(path_, pos + 1, next - pos - 1);
        OwnedFd fd(::openat(parent, nameBuf_.c_str(), kPathOpen));
        if (!fd) return -1;
        parent = fd.get();
        push(next, std::move(fd));
        pos = next;
    }
    return parent;
}

std::shared_ptr<Listing> FindCache::unchanged(const std::string& dir, int parent)
{
    if (!last_ || !last_->reusable || last_->path != dir) return nullptr;
    struct stat st {};
    const Level& top = levels_.back();
    if (dir.empty()) {
        if (::fstat(parent, &st) != 0) return nullptr;
    } else if (top.end == dir.size() && top.fd) {
        // The directory is still open from its read. Renaming or removing it
        // changes its ctime or link count, so this also tells whether the
        // path still names it.
        if (::fstat(top.fd.get(), &st) != 0 || st.st_nlink == 0) return nullptr;
    } else {
        nameBuf_.assign(dir, dir.rfind('/') + 1);
        if (::fstatat(parent, nameBuf_.c_str(), &st, kStatFlags) != 0) return nullptr;
    }
    if (last_->dev == st.st_dev && last_->ino == st.st_ino && last_->mtime == st.st_mtim && last_->ctime == st.st_ctim)
        return last_;
    return nullptr;
}

std::shared_ptr<const Listing> FindCache::list(const std::string& dir)
{
    // A failure through levels opened earlier may only mean they went stale;
    // one retry from the root tells.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!begin()) return nullptr;
        const bool reused = levels_.size() > 1;
        const std::size_t slash = dir.empty() ? 0 : dir.rfind('/');
        const int parent = openDir(dir, slash);
        int err = errno;
        if (parent >= 0) {
            if (auto hit = unchanged(dir, parent)) return hit;

            const timespec readStart = coarseNow(CLOCK_REALTIME_COARSE);
            nameBuf_.assign(dir, dir.empty() ? 0 : slash + 1);
            OwnedFd fd(::openat(parent, dir.empty() ? "." : nameBuf_.c_str(), kReadOpen));
            struct stat st {};
            if (fd && ::fstat(fd.get(), &st) == 0) {
                // Reuse the storage of a listing no finder holds any more.
                std::shared_ptr<Listing> listing;
                if (last_ && last_.use_count() == 1) {
                    listing = std::move(last_);
                } else if (spare_ && spare_.use_count() == 1) {
                    listing = std::move(spare_);
                    spare_ = std::move(last_);
                } else {
                    listing = std::make_shared<Listing>();
                    spare_ = std::move(last_);
                }
                if (!readListing(fd.get(), st, readStart, *listing, buffer_)) return nullptr;
                listing->path.assign(dir);
                last_ = listing;

                // The children of this directory are what a walk looks at next.
                if (!dir.empty()) {
                    auto at = std::lower_bound(levels_.begin(), levels_.end(), slash,
                                               [](const Level& l, std::size_t v) { return l.end < v; });
                    levels_.resize(at - levels_.begin() + 1);
                    push(dir.size(), std::move(fd));
                }
                return listing;
            }
            err = errno;
        }
        if (!(reused && (err == ENOENT || err == ENOTDIR || err == ESTALE))) return nullptr;
        levels_.clear();
    }
    return nullptr;
}

std::int64_t FindCache::sizeOf(const std::string& dir, const std::string& name)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!begin()) return 0;
        const bool reused = levels_.size() > 1;
        const int fd = openDir(dir, dir.size());
        struct stat st {};
        if (fd >= 0 && ::fstatat(fd, name.c_str(), &st, kStatFlags) == 0) return sizeOfEntry(st);
        if (!(reused && (errno == ENOENT || errno == ENOTDIR || errno == ESTALE))) return 0;
        levels_.clear();
    }
    return 0;
}

void FindCache::release()
{
    levels_.clear();
    path_.clear();
    last_.reset();
    spare_.reset();
}

void FindCache::closeIfIdle()
{
    if (searches_ == 0) {
        levels_.clear();
        path_.clear();
    }
}

void FindCache::searchEnded()
{
    if (searches_ > 0) --searches_;
    closeIfIdle();
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    if (matchesEverything(pattern)) return true;
    return matchWildFolding(pattern, name);
}

struct FileFinder::State {
    std::shared_ptr<const Listing> listing;  // set while the search runs
    std::size_t next = 0;
    EntryKind kind = kFile;
    Pattern pattern;
    std::string dir;
    // One finder serves one directory visit: its searches of the directory it
    // read first share that read without asking the file system again.
    std::shared_ptr<const Listing> visit;
    std::string visitDir;

    std::string advance()
    {
        if (!listing) return {};
        const auto& entries = listing->entries;
        while (next < entries.size()) {
            const Entry& e = entries[next++];
            if (e.kind == kind && pattern.matches(listing->lower(e))) return std::string(listing->name(e));
        }
        end();
        return {};
    }

    void end()
    {
        if (!listing) return;
        listing.reset();
        FindCache& cache = findCache();
        std::lock_guard guard(cache.lock);
        cache.searchEnded();
    }
};

FileFinder::FileFinder() : state_(std::make_unique<State>()) {}
FileFinder::~FileFinder() { state_->end(); }

std::string FileFinder::findFirst(std::string_view pattern, int filter)
{
    endFind();
    State& s = *state_;
    std::string_view dir, wild;
    if (const auto sep = pattern.find_last_of("\\/"); sep != std::string_view::npos) {
        dir = pattern.substr(0, sep + 1);
        wild = pattern.substr(sep + 1);
    } else if (isDriveForm(pattern)) {
        dir = pattern.substr(0, 2);
        wild = pattern.substr(2);
    } else {
        wild = pattern;
    }
    s.pattern.compile(wild);
    if (s.pattern.kind == Pattern::Nothing || !directoryPath(dir, s.dir)) return {};
    s.kind = (filter & kFindDirectories) != 0 ? kDirectory : kFile;
    FindCache& cache = findCache();
    {
        std::lock_guard guard(cache.lock);
        const bool sameVisit = s.visit && s.visitDir == s.dir;
        s.listing = sameVisit ? s.visit : cache.list(s.dir);
        if (s.listing) {
            cache.searchStarted();
            if (!sameVisit) {
                s.visit = s.listing;
                s.visitDir = s.dir;
            }
        } else {
            cache.closeIfIdle();
        }
    }
    s.next = 0;
    return s.advance();
}

std::string FileFinder::findNext() { return state_->advance(); }

void FileFinder::endFind()
{
    state_->end();
    state_->next = 0;
}

bool pathExists(const std::string& path)
{
    const std::string native = nativePath(path);
    struct stat st {};
    return !native.empty() && native[0] == '/' && ::lstat(native.c_str(), &st) == 0;
}

bool folderExists(const std::string& path)
{
    const std::string native = nativePath(path);
    struct stat st {};
    return !native.empty() && native[0] == '/' && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t fileSize(const std::string& path)
{
    std::string_view dir, name;
    if (!splitFilePath(path, dir, name)) return 0;
    std::string native;
    if (!directoryPath(dir, native)) return 0;
    FindCache& cache = findCache();
    std::lock_guard guard(cache.lock);
    if (cache.idle() && native.size() + name.size() + 2 < PATH_MAX) {
        // Outside a walk, one lookup that refuses links costs less than
        // opening the chain and closing it again (sizing the results of a
        // scan asks this for every file found).
        native += '/';
        native.append(name);
        open_how how{};
        how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS;
        OwnedFd fd(static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, native.c_str(), &how, sizeof how)));
        struct stat st {};
        if (fd) return ::fstat(fd.get(), &st) == 0 ? sizeOfEntry(st) : 0;
        if (errno != ENOSYS && errno != EPERM) return 0;  // EPERM: a filter that does not know the call
        native.resize(native.size() - name.size() - 1);
    }
    const std::int64_t size = cache.sizeOf(native, std::string(name));
    cache.closeIfIdle();
    return size;
}

std::uint64_t directoryReadCount() { return listingReads(); }

void releaseFindCache()
{
    FindCache& cache = findCache();
    std::lock_guard guard(cache.lock);
    cache.release();
}

}  // namespace platform
