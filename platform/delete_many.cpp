// Deleting a long list of files, folder by folder on several threads, with
// the outcomes told in the list's order on the thread that asked.
#include "platform/delete.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {

namespace {

// Below this many a second thread costs more than it saves.
constexpr std::size_t kParallelFrom = 512;
constexpr unsigned kMaxThreads = 8;
// How often the caller is called back meanwhile.
constexpr std::chrono::milliseconds kWaitSlice{5};

enum Outcome : std::uint8_t { kPending, kDeleted, kKept };

// The folder a file is in, as the drive map names it: every file of one
// folder goes to one thread, in order, so that a file listed twice is
// deleted by its first entry and refused at its second, as one at a time.
std::string folderOf(const std::string& path)
{
    const bool drive = isDriveForm(path);
    const std::size_t sep = path.find_last_of(drive ? "\\/" : "/");
    const std::string dir = sep == std::string::npos ? path.substr(0, drive ? 2 : 0) : path.substr(0, sep);
    return drive ? nativePath(dir) : dir;
}

// The paths' positions, one group per folder, in the order folders first appear.
std::vector<std::vector<std::size_t>> byFolder(const std::vector<std::string>& paths)
{
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    std::string_view lastDir;
    std::size_t lastGroup = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string_view dir = std::string_view(paths[i]).substr(0, paths[i].find_last_of("\\/") + 1);
        if (i == 0 || dir != lastDir) {
            const auto [at, added] = groupOf.try_emplace(folderOf(paths[i]), groups.size());
            if (added) groups.emplace_back();
            lastDir = dir;
            lastGroup = at->second;
        }
        groups[lastGroup].push_back(i);
    }
    return groups;
}

// Worker threads deleting whole folders, taken in the order they appear;
// they stop taking folders and are joined when it goes.
class FolderDeleters {
public:
    FolderDeleters(const std::vector<std::string>& paths, std::vector<std::atomic<std::uint8_t>>& outcomes)
        : paths_(paths), outcomes_(outcomes), groups_(byFolder(paths))
    {
        const unsigned threads = std::clamp<unsigned>(
            std::min<std::size_t>(std::thread::hardware_concurrency(), groups_.size()), 1u, kMaxThreads);
        for (unsigned t = 0; t < threads; ++t) {
            try {
                threads_.emplace_back([this] { run(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        if (threads_.empty()) run();  // no thread to be had: all of it here
    }
    ~FolderDeleters()
    {
        stopping_ = true;
        for (std::thread& t : threads_) t.join();
    }
    FolderDeleters(const FolderDeleters&) = delete;
    FolderDeleters& operator=(const FolderDeleters&) = delete;

    // Until the outcome of `i` is known, or `slice` has passed.
    void waitFor(std::size_t i, std::chrono::milliseconds slice)
    {
        std::unique_lock<std::mutex> hold(lock_);
        done_.wait_for(hold, slice, [&] { return outcomes_[i].load(std::memory_order_acquire) != kPending; });
    }

private:
    void run()
    {
        FileDeleter deleter;
        for (std::size_t g = next_++; g < groups_.size() && !stopping_; g = next_++) {
            for (std::size_t i : groups_[g])
                outcomes_[i].store(deleter.deleteFile(paths_[i]) ? kDeleted : kKept, std::memory_order_release);
            {
                const std::lock_guard<std::mutex> hold(lock_);
            }
            done_.notify_all();
        }
    }

    const std::vector<std::string>& paths_;
    std::vector<std::atomic<std::uint8_t>>& outcomes_;
    const std::vector<std::vector<std::size_t>> groups_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
};

}  // namespace

void deleteFiles(const std::vector<std::string>& paths, const std::function<void(std::size_t i, bool deleted)>& told,
                 const std::function<void()>& meanwhile)
{
    if (paths.size() < kParallelFrom || std::thread::hardware_concurrency() < 2) {
        FileDeleter deleter;
        for (std::size_t i = 0; i < paths.size(); ++i) told(i, deleter.deleteFile(paths[i]));
        return;
    }
    std::vector<std::atomic<std::uint8_t>> outcomes(paths.size());
    FolderDeleters deleters(paths, outcomes);
    using Clock = std::chrono::steady_clock;
    auto calledBack = Clock::now();
    for (std::size_t i = 0; i < paths.size();) {
        const std::uint8_t outcome = outcomes[i].load(std::memory_order_acquire);
        if (outcome == kPending)
            deleters.waitFor(i, kWaitSlice);
        else
            told(i++, outcome == kDeleted);
        if (meanwhile && Clock::now() - calledBack >= kWaitSlice) {
            meanwhile();
            calledBack = Clock::now();
        }
    }
}

}  // namespace platform
