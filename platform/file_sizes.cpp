// Adding up the sizes of many files: a scan's results, hundreds of thousands
// of them, sized while the window waits.
#include "platform/files.h"

#include <fcntl.h>
#include <malloc.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/listing.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

using namespace detail;

// Below this many files one thread sizes them sooner than several start.
constexpr std::size_t kFilesPerThread = 8192;
constexpr unsigned kMaxThreads = 8;
// How often a caller that waits for the helpers is called back.
constexpr std::chrono::milliseconds kWaitSlice{5};

// Sizes a run of paths, keeping the folder of the last one open: the files
// of one folder come one after the other in a scan's results.
class FolderSizer {
public:
    std::int64_t size(std::string_view path)
    {
        std::string_view dir, name;
        if (!splitFilePath(path, dir, name)) return 0;
        if (!folder_ || dir != dirText_) open(dir);
        if (!folder_) return viaPath_ ? fileSize(std::string(path)) : 0;
        name_.assign(name);
        struct stat st {};
        return ::fstatat(folder_.get(), name_.c_str(), &st, kStatFlags) == 0 ? sizeOfEntry(st) : 0;
    }

private:
    // The folder refusing every link on the way, as fileSize does.
    void open(std::string_view dir)
    {
        dirText_.assign(dir);
        folder_.reset();
        viaPath_ = false;
        if (!directoryPath(dir, native_)) return;
        if (native_.size() >= PATH_MAX) {
            viaPath_ = true;  // deeper than one lookup reaches: fileSize walks there
            return;
        }
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS;
        folder_ = OwnedFd(static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, native_.c_str(), &how, sizeof how)));
        // A kernel or a filter that does not know the call: file by file.
        viaPath_ = !folder_ && (errno == ENOSYS || errno == EPERM);
    }

    std::string dirText_, native_, name_;
    OwnedFd folder_;
    bool viaPath_ = false;
};

struct Sized {
    std::int64_t bytes = 0;
    std::size_t hash = 0;
};

void sizeRange(const std::vector<std::string_view>& paths, std::size_t from, std::size_t to, std::vector<Sized>& out)
{
    FolderSizer sizer;
    const std::hash<std::string_view> hash;
    for (std::size_t i = from; i < to; ++i) out[i] = {sizer.size(paths[i]), hash(paths[i])};
}

// Helper threads sizing shares of the list; joined when it goes.
class Helpers {
public:
    ~Helpers()
    {
        for (std::thread& t : threads_) t.join();
    }
    // Starts one on [from, to); false when no thread could be had.
    bool start(const std::vector<std::string_view>& paths, std::size_t from, std::size_t to, std::vector<Sized>& out)
    {
        try {
            threads_.emplace_back([this, &paths, from, to, &out] {
                sizeRange(paths, from, to, out);
                const std::lock_guard<std::mutex> hold(lock_);
                ++finished_;
                done_.notify_all();
            });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
    void waitAll(const std::function<void()>& whileWaiting)
    {
        std::unique_lock<std::mutex> hold(lock_);
        while (!done_.wait_for(hold, kWaitSlice, [this] { return finished_ == threads_.size(); })) {
            hold.unlock();
            whileWaiting();
            hold.lock();
        }
    }

private:
    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable done_;
    std::size_t finished_ = 0;
};

// A caller that waits hands every share to a helper; one that does not
// sizes the first share itself.
void sizeAll(const std::vector<std::string_view>& paths, std::vector<Sized>& out,
             const std::function<void()>& whileSizing)
{
    const unsigned threads = std::clamp<unsigned>(
        std::min<std::size_t>(std::thread::hardware_concurrency(), paths.size() / kFilesPerThread), 1u, kMaxThreads);
    const bool waits = whileSizing && threads > 1;
    const std::size_t share = (paths.size() + threads - 1) / threads;
    Helpers helpers;
    std::size_t from = waits ? 0 : share;
    for (; from < paths.size() && helpers.start(paths, from, std::min(paths.size(), from + share), out);
         from += share) {}
    if (waits)
        helpers.waitAll(whileSizing);
    else
        sizeRange(paths, 0, std::min(paths.size(), share), out);
    if (from < paths.size()) sizeRange(paths, from, paths.size(), out);  // the shares no helper took
}

// Each distinct path once: an open-addressed table of first occurrences.
std::int64_t addDistinct(const std::vector<std::string_view>& paths, const std::vector<Sized>& sized)
{
    std::size_t capacity = 16;
    while (capacity < paths.size() * 2) capacity *= 2;
    std::vector<std::uint32_t> slots(capacity, 0);  // 1 + index of the first occurrence; 0 empty
    std::int64_t total = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t at = sized[i].hash & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
            if (slots[at] == 0) {
                slots[at] = static_cast<std::uint32_t>(i + 1);
                total += sized[i].bytes;
                break;
            }
            const std::size_t first = slots[at] - 1;
            if (sized[first].hash == sized[i].hash && paths[first] == paths[i]) break;
        }
    }
    return total;
}

// The paths side by side in one block: two allocations, not one a path.
class PathBlock {
public:
    PathBlock(std::size_t count, const std::function<std::string(std::size_t)>& pathAt)
    {
        std::vector<std::size_t> ends;
        ends.reserve(count);
        for (std::size_t i = 0; i < count; ++i) ends.push_back(bytes_.append(pathAt(i)).size());
        views_.reserve(count);
        for (std::size_t i = 0, from = 0; i < count; from = ends[i++])
            views_.push_back(std::string_view(bytes_).substr(from, ends[i] - from));
    }
    const std::vector<std::string_view>& paths() const { return views_; }

private:
    std::string bytes_;
    std::vector<std::string_view> views_;
};

}  // namespace

std::int64_t totalFileSize(std::size_t count, const std::function<std::string(std::size_t)>& pathAt,
                           const std::function<void()>& whileSizing)
{
    if (count == 0 || count >= UINT32_MAX) return 0;
    std::int64_t total = 0;
    {
        const PathBlock block(count, pathAt);
        std::vector<Sized> sized(count);
        sizeAll(block.paths(), sized, whileSizing);
        total = addDistinct(block.paths(), sized);
    }
    // Megabytes of paths and sizes just went, some of them into the helpers'
    // heaps: resident still, unless handed back.
    if (count >= 2 * kFilesPerThread) ::malloc_trim(0);
    return total;
}

}  // namespace platform
