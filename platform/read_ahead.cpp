#include "platform/read_ahead.h"
#include "platform/paths.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/listing.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

using namespace detail;

// How far the workers may run ahead of the walk: visits read but not yet
// taken, and the bytes of names they hold. Enough to ride out a slow
// directory, little enough that a scan stopped early wasted nothing much.
constexpr std::size_t kAheadVisits = 1024;
constexpr std::size_t kAheadBytes = 16u << 20;
// Directories kept open for their unread subdirectories; past this the
// workers wait and the walk reads for itself, so a tree of odd shape cannot
// exhaust the process's descriptors.
constexpr int kMaxOpenDirectories = 256;
// Directories a worker takes at one turn of the lock; a large one goes alone,
// so that the small ones the walk needs next are not held up behind it.
constexpr std::size_t kBatch = 8;
// How often a walk waiting for a large directory is called back.
constexpr std::chrono::milliseconds kWaitSlice{5};

// A directory held open while its subdirectories wait to be read from it.
struct OpenDirectory {
    OpenDirectory(OwnedFd f, std::atomic<int>& c) : fd(std::move(f)), count(c) { ++count; }
    ~OpenDirectory() { --count; }
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;
    OwnedFd fd;
    std::atomic<int>& count;
};

struct Node {
    enum class State { Queued, Reading, Ready };
    std::string dir;                   // drive form with a trailing `\`, as the walk asks
    std::string name;                  // opened relative to parent; the root opens by path
    std::vector<std::uint32_t> order;  // position in the walk: child indices from the root
    std::shared_ptr<OpenDirectory> parent;
    State state = State::Queued;
    bool large = false;                     // thousands of names, as its size says
    std::unique_ptr<DirectoryVisit> visit;  // null when the directory could not be read
    std::size_t bytes = 0;
};

struct EarlierInWalk {
    bool operator()(const Node* a, const Node* b) const { return a->order < b->order; }
};

struct Scratch {
    Listing listing;
    std::vector<char> buffer = std::vector<char>(32 * 1024);
};

struct ReadResult {
    std::unique_ptr<DirectoryVisit> visit;
    std::vector<std::unique_ptr<Node>> children;
    std::size_t bytes = 0;
};

// Opens the drive's root refusing links on the way, as the finder does.
OwnedFd openRoot(const std::string& native)
{
    OwnedFd at(::open("/", kPathOpen));
    std::size_t from = 1;
    while (at && from <= native.size()) {
        std::size_t to = native.find('/', from);
        if (to == std::string::npos) to = native.size();
        const std::string part = native.substr(from, to - from);
        at = OwnedFd(::openat(at.get(), part.c_str(), kPathOpen));
        from = to + 1;
    }
    return at ? OwnedFd(::openat(at.get(), ".", kReadOpen)) : OwnedFd();
}

}  // namespace

struct DirectoryReadAhead::Impl {
    std::vector<Pattern> patterns;
    std::string rootNative;
    dev_t rootDevice = 0;  // written by the root's read, before any other is queued
    std::atomic<int> openDirectories{0};

    std::mutex lock;
    std::condition_variable work;      // workers: a directory queued, or room ahead
    std::condition_variable readyOne;  // the walk: the directory it waits for is read
    std::unordered_map<std::string, std::unique_ptr<Node>> nodes;
    std::set<Node*, EarlierInWalk> queue;
    std::size_t readyVisits = 0;
    std::size_t readyBytes = 0;
    int idleWorkers = 0;
    bool walkWaiting = false;
    Node* wanted = nullptr;  // a large directory the walk waits for, taken first whatever the room
    bool stopping = false;
    std::vector<std::thread> threads;
    Scratch walkScratch;  // for the directories the walk reads itself

    bool roomAhead() const
    {
        return readyVisits < kAheadVisits && readyBytes < kAheadBytes && openDirectories.load() < kMaxOpenDirectories;
    }
    ReadResult read(Node& node, Scratch& scratch);
    void publish(Node& node, ReadResult result);
    void takeBatch(std::vector<Node*>& batch);
    void runWorker();
    bool waitFor(Node& node, std::unique_lock<std::mutex>& held, const std::function<bool()>& whileWaiting);
};

// Opens, reads and matches one directory; no lock held.
ReadResult DirectoryReadAhead::Impl::read(Node& node, Scratch& scratch)
{
    ReadResult r;
    const timespec readStart = coarseNow(CLOCK_REALTIME_COARSE);
    OwnedFd fd =
        node.parent ? OwnedFd(::openat(node.parent->fd.get(), node.name.c_str(), kReadOpen)) : openRoot(rootNative);
    const bool isRoot = !node.parent;
    node.parent.reset();
    // Only the root needs its own stat: every directory below it was offered
    // because it is on the root's file system, and a visit is never reused.
    struct stat st {};
    if (!fd || (isRoot && ::fstat(fd.get(), &st) != 0)) return r;
    if (isRoot) rootDevice = st.st_dev;
    st.st_dev = rootDevice;
    if (!readListing(fd.get(), st, readStart, scratch.listing, scratch.buffer)) return r;
    const Listing& l = scratch.listing;
    r.visit = std::make_unique<DirectoryVisit>();
    r.visit->matches.resize(patterns.size());
    std::vector<const Entry*> descend;
    for (const Entry& e : l.entries) {
        const std::string_view name = l.name(e);
        if (e.kind == kDirectory) {
            r.visit->directories.emplace_back(name);
            if (name[0] != '.') descend.push_back(&e);
            r.bytes += name.size() + sizeof(std::string);
            continue;
        }
        const std::string_view lowered = l.lower(e);
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            if (!patterns[p].matches(lowered)) continue;
            r.visit->matches[p].emplace_back(name);
            r.bytes += name.size() + sizeof(std::string);
        }
    }
    if (descend.empty()) return r;
    auto self = std::make_shared<OpenDirectory>(std::move(fd), openDirectories);
    for (std::size_t i = 0; i < descend.size(); ++i) {
        auto child = std::make_unique<Node>();
        child->name = l.name(*descend[i]);
        child->large = descend[i]->large;
        child->dir.reserve(node.dir.size() + child->name.size() + 1);
        child->dir.append(node.dir).append(child->name) += '\\';
        child->order.reserve(node.order.size() + 1);
        child->order = node.order;
        child->order.push_back(static_cast<std::uint32_t>(i));
        child->parent = self;
        r.children.push_back(std::move(child));
    }
    return r;
}

// Makes a read visit available and queues its subdirectories; lock held.
void DirectoryReadAhead::Impl::publish(Node& node, ReadResult result)
{
    node.visit = std::move(result.visit);
    node.bytes = result.bytes;
    node.state = Node::State::Ready;
    ++readyVisits;
    readyBytes += result.bytes;
    for (auto& child : result.children) {
        Node* c = child.get();
        if (nodes.emplace(c->dir, std::move(child)).second) queue.insert(c);
    }
    if (walkWaiting) readyOne.notify_all();
    if (!result.children.empty() && idleWorkers > 0) work.notify_all();
}

// A few directories per turn of the lock: fewer hand-offs between threads,
// each of which costs more than reading a small directory. Lock held.
void DirectoryReadAhead::Impl::takeBatch(std::vector<Node*>& batch)
{
    batch.clear();
    if (wanted) {
        queue.erase(wanted);
        batch.push_back(std::exchange(wanted, nullptr));
    }
    while (batch.empty() || (batch.size() < kBatch && !batch.back()->large && !queue.empty())) {
        Node* node = *queue.begin();
        if (node->large && !batch.empty()) break;
        queue.erase(queue.begin());
        batch.push_back(node);
    }
    for (Node* node : batch) node->state = Node::State::Reading;
}

void DirectoryReadAhead::Impl::runWorker()
{
    Scratch scratch;
    std::vector<Node*> batch;
    std::vector<ReadResult> results;
    std::unique_lock<std::mutex> held(lock);
    while (!stopping) {
        if (!wanted && (queue.empty() || !roomAhead())) {
            ++idleWorkers;
            work.wait(held);
            --idleWorkers;
            continue;
        }
        takeBatch(batch);
        held.unlock();
        results.clear();
        for (Node* node : batch) results.push_back(read(*node, scratch));
        held.lock();
        for (std::size_t i = 0; i < batch.size(); ++i) publish(*batch[i], std::move(results[i]));
    }
}

bool DirectoryReadAhead::canMatch(const std::vector<std::string>& patterns)
{
    return std::none_of(patterns.begin(), patterns.end(),
                        [](const std::string& p) { return p.find_first_of("\\/") != std::string::npos; });
}

DirectoryReadAhead::DirectoryReadAhead(std::string_view root, std::vector<std::string> patterns, int workers)
    : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    if (!canMatch(patterns) || !isDriveForm(root) || !directoryPath(root, d.rootNative)) return;
    for (const std::string& p : patterns) d.patterns.emplace_back().compile(p);
    auto top = std::make_unique<Node>();
    top->dir.assign(root);
    if (top->dir.back() != '\\') top->dir += '\\';
    struct stat st {};
    top->large = ::stat(d.rootNative.c_str(), &st) == 0 && st.st_size >= kLargeDirectoryBytes;
    d.queue.insert(top.get());
    d.nodes.emplace(top->dir, std::move(top));
    if (workers <= 0) workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    for (int i = 0; i < workers; ++i) {
        try {
            d.threads.emplace_back([&d] { d.runWorker(); });
        } catch (const std::system_error&) {
            break;  // fewer workers; the walk reads what none reached
        }
    }
}

DirectoryReadAhead::~DirectoryReadAhead()
{
    Impl& d = *impl_;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        d.stopping = true;
    }
    d.work.notify_all();
    for (std::thread& t : d.threads) t.join();
    // What the workers allocated and the walk freed stays with the workers'
    // heaps, resident, unless handed back: megabytes after a large drive.
    if (!d.threads.empty()) ::malloc_trim(0);
}

// Until `node` is read; false when `whileWaiting` ended the wait first. Lock held.
bool DirectoryReadAhead::Impl::waitFor(Node& node, std::unique_lock<std::mutex>& held,
                                       const std::function<bool()>& whileWaiting)
{
    const bool callBack = node.large && whileWaiting;
    while (node.state != Node::State::Ready) {
        walkWaiting = true;
        if (!callBack) {
            readyOne.wait(held);
            continue;
        }
        if (readyOne.wait_for(held, kWaitSlice, [&node] { return node.state == Node::State::Ready; })) break;
        held.unlock();
        const bool goOn = whileWaiting();
        held.lock();
        if (!goOn) {
            walkWaiting = false;
            return false;
        }
    }
    walkWaiting = false;
    return true;
}

std::unique_ptr<DirectoryVisit> DirectoryReadAhead::take(const std::string& dir,
                                                         const std::function<bool()>& whileWaiting)
{
    Impl& d = *impl_;
    std::unique_lock<std::mutex> held(d.lock);
    auto found = d.nodes.find(dir);
    if (found == d.nodes.end()) return nullptr;
    Node& node = *found->second;
    if (node.state == Node::State::Queued && node.large && !d.threads.empty()) {
        // Read here, it would hold the walking thread for its whole read.
        d.wanted = &node;
        d.work.notify_all();
    } else if (node.state == Node::State::Queued) {
        // Not reached yet: reading it here beats waiting for a worker.
        d.queue.erase(&node);
        node.state = Node::State::Reading;
        held.unlock();
        ReadResult result = d.read(node, d.walkScratch);
        held.lock();
        d.publish(node, std::move(result));
    }
    if (!d.waitFor(node, held, whileWaiting)) {
        if (d.wanted == &node) d.wanted = nullptr;
        return nullptr;
    }
    std::unique_ptr<DirectoryVisit> visit = std::move(node.visit);
    --d.readyVisits;
    d.readyBytes -= node.bytes;
    d.nodes.erase(dir);
    if (d.idleWorkers > 0 && !d.queue.empty() && d.readyVisits <= kAheadVisits / 2 && d.readyBytes <= kAheadBytes / 2)
        d.work.notify_all();
    return visit;
}

}  // namespace platform
