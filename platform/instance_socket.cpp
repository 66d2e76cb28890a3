/*
 * Makes a program run once per user by means of a file lock and a Unix socket. claimInstance tries
 * the lock: the process that gets it listens and becomes the InstanceServer, while one that finds
 * it held knocks on the socket, sends its request and waits for the answer. On the other side take
 * accepts the connection, reads the request and confirms it. The lock alone decides who is first;
 * the socket file proves nothing, so it is replaced or removed only while the lock is held.
 */
#include "platform/instance_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/state_store.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Serves both directions: a `file` line carries one string, an `accepted` line carries nothing.
constexpr StateShape kShapes[] = {{"file", "s"}, {"accepted", ""}};
constexpr std::size_t kMaxAnswerBytes = 4096;
constexpr auto kRetryPause = std::chrono::milliseconds(10);

// Reads errno, so it must come before any other call that could change it.
std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// Uses lstat, so a symbolic link is judged as a link and refused, even when it leads to a good
// folder. Any permission bit for group or others fails: 0750 & 077 leaves 050, 0700 & 077 leaves
// 0.
bool isPrivateFolder(const std::string& path, std::string& why)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        why = failure(path);
        return false;
    }
    if (!S_ISDIR(st.st_mode))
        why = path + " is not a folder";
    else if (st.st_uid != ::geteuid())
        why = path + " belongs to another user";
    else if ((st.st_mode & 077) != 0)
        why = path + " is open to other users";
    else
        return true;
    return false;
}

// The name becomes part of a path. Letters and digits alone keep out '/' and "..", so it cannot
// lead out of the private folder.
bool isName(std::string_view name)
{
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Never negative, because poll takes a negative timeout as "wait forever".
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until the deadline; false when it passed.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // Worked out anew on each round, so that signals interrupting poll cannot stretch the wait
        // past the deadline.
        const int left = msLeft(deadline);
        if (left == 0) return false;
        const int n = ::poll(&p, 1, left);
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

// The kernel supplies these credentials, so the peer cannot simply claim another user.
bool peerIsThisUser(int fd)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::geteuid();
}

// Everything the peer sends until it shuts its end; null past `max` bytes,
// on an error, or at the deadline.
std::optional<std::string> readAll(int fd, std::size_t max, Clock::time_point deadline)
{
    std::string out;
    char buffer[4096];
    for (;;) {
        // Reads first and polls only when nothing is there. MSG_DONTWAIT keeps the call from
        // blocking, which would escape the deadline.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) return out;
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            if (out.size() > max) return std::nullopt;
            continue;
        }
        if (errno == EINTR) continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(fd, POLLIN, deadline)) return std::nullopt;
    }
}

bool writeAll(int fd, std::string_view bytes, Clock::time_point deadline)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a peer that has gone into an EPIPE error; otherwise SIGPIPE could end
        // the process. A send may take only part of the bytes, so the rest goes round again.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if ((n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(fd, POLLOUT, deadline)) return false;
    }
    return true;
}

bool socketAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The ending NUL must fit too: with the 108 bytes Linux gives sun_path, a path may have 107
    // characters. A longer one is refused, since cutting it would name another socket.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The lock file, held; empty when another process holds it (`held`) or it
// cannot be had (`why`).
OwnedFd takeLock(const std::string& path, bool& held, std::string& why)
{
    // O_NOFOLLOW refuses a symbolic link in place of the lock file, and O_CLOEXEC keeps the lock
    // from passing to programs started later. The file is never deleted here: a start could then
    // lock a new file while the old one is still held.
    OwnedFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
    if (!fd) {
        why = failure(path);
        return {};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        why = path + " is not a file of this user's";
        return {};
    }
    // The lock lasts as long as this open file does, so the descriptor must be kept, not just the
    // result. LOCK_NB makes a held lock an answer at once, not a wait.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno == EWOULDBLOCK)
        held = true;
    else
        why = failure(path);
    return {};
}

// Call this only with the lock held, as it removes whatever socket file it finds. bind would fail
// on a name that exists.
OwnedFd listenAt(const std::string& path, std::string& why)
{
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        why = path + ": too long for a socket";
        return {};
    }
    // Whatever is there was left by an instance that has ended: the lock is ours.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        why = failure(path);
        return {};
    }
    OwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // chmod comes before listen: until listen, connections are refused, so none gets in under the
    // mode bind gave the file.
    if (!fd || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), 16) != 0) {
        why = failure(path);
        return {};
    }
    return fd;
}

// NoListener is worth another try; Failed ends the claim.
enum class Knock { Taken, NoListener, Failed };

// Hands the request over through the socket at `path`.
Knock knock(const std::string& path, const InstanceRequest& request, Clock::time_point deadline, std::string& why)
{
    sockaddr_un address;
    if (!socketAddress(path, address)) return Knock::Failed;
    OwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return Knock::Failed;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Not listening yet, or gone a moment ago: the lock will tell.
        if (errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN) return Knock::NoListener;
        why = failure(path);
        return Knock::Failed;
    }
    // Checked before a single byte is sent, so the file names do not reach another user's process.
    if (!peerIsThisUser(fd.get())) {
        why = path + " is another user's";
        return Knock::Failed;
    }
    // The other side reads until the end of the stream. Without this shutdown it would wait out
    // its own deadline and drop the request.
    if (!writeAll(fd.get(), formatInstanceRequest(request), deadline) || ::shutdown(fd.get(), SHUT_WR) != 0) {
        why = "the running instance did not take the request";
        return Knock::Failed;
    }
    const auto answer = readAll(fd.get(), kMaxAnswerBytes, deadline);
    const ParsedState parsed = parseState(answer.value_or(""), kShapes);
    // A closed connection or a well-formed text without `accepted` is no success; the request
    // counts as handed over only when confirmed.
    if (!answer || !parsed.error.empty() || parsed.record.all("accepted").empty()) {
        why = "the running instance did not answer";
        return Knock::Failed;
    }
    return Knock::Taken;
}

}  // namespace

std::string formatInstanceRequest(const InstanceRequest& request)
{
    StateRecord record;
    for (const std::string& file : request.files) record.addText("file", file);
    return formatState(record);
}

// One bad path refuses the whole request, so a caller never gets part of a list. A form with no
// `file` line gives an empty request, which is valid and differs from null.
std::optional<InstanceRequest> parseInstanceRequest(std::string_view bytes)
{
    const ParsedState parsed = parseState(bytes, kShapes);
    if (!parsed.error.empty()) return std::nullopt;
    InstanceRequest request;
    for (const StateLine* line : parsed.record.all("file")) {
        const std::string& file = std::get<std::string>(line->values[0]);
        // The sender makes its names absolute; another folder's relative name means nothing here.
        if (file.empty() || file[0] != '/') return std::nullopt;
        request.files.push_back(file);
    }
    return request;
}

std::string privateRuntimeFolder(std::string& why)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        why = "no XDG_RUNTIME_DIR";
        return {};
    }
    if (!isPrivateFolder(runtime, why)) return {};
    const std::string folder = std::string(runtime) + "/zelko";
    // A folder that exists already is fine here, but mkdir has then set neither its owner nor its
    // mode, hence the second check below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = failure(folder);
        return {};
    }
    return isPrivateFolder(folder, why) ? folder : std::string();
}

// Takes over both descriptors; close() ends them.
InstanceServer::InstanceServer(int lock, int listen, std::string socketPath)
    : lock_(lock), listen_(listen), socketPath_(std::move(socketPath))
{}

// The source is left with -1 in both places, so its destructor neither closes the descriptors nor
// removes the socket file.
InstanceServer::InstanceServer(InstanceServer&& other) noexcept
    : lock_(std::exchange(other.lock_, -1)),
      listen_(std::exchange(other.listen_, -1)),
      socketPath_(std::move(other.socketPath_))
{}

InstanceServer& InstanceServer::operator=(InstanceServer&& other) noexcept
{
    if (this != &other) {
        // Lets go of what this object held before, which would otherwise leak. The test for
        // self-assignment keeps it from closing the very descriptors it is about to take.
        close();
        lock_ = std::exchange(other.lock_, -1);
        listen_ = std::exchange(other.listen_, -1);
        socketPath_ = std::move(other.socketPath_);
    }
    return *this;
}

InstanceServer::~InstanceServer() { close(); }

void InstanceServer::close()
{
    // The socket goes while the lock is still held, so that it is never the
    // next instance's own that is removed.
    if (listen_ >= 0) {
        ::close(listen_);
        ::unlink(socketPath_.c_str());
    }
    if (lock_ >= 0) ::close(lock_);
    // Marks both as gone, so that a further close() does nothing.
    listen_ = lock_ = -1;
}

std::optional<InstanceRequest> InstanceServer::take(std::chrono::milliseconds patience)
{
    if (listen_ < 0) return std::nullopt;
    // The listening socket does not block, so this returns at once when nobody waits.
    OwnedFd client(::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client || !peerIsThisUser(client.get())) return std::nullopt;
    // One deadline covers both the reading and the answer, so a slow peer holds the caller up for
    // about `patience`, not twice that.
    const auto deadline = Clock::now() + patience;
    const auto bytes = readAll(client.get(), kMaxStateBytes, deadline);
    auto request = bytes ? parseInstanceRequest(*bytes) : std::nullopt;
    if (!request) return std::nullopt;
    StateRecord answer;
    answer.add("accepted", {});
    // If the answer cannot be sent the request is dropped as well, since the sender will not have
    // seen it accepted.
    if (!writeAll(client.get(), formatState(answer), deadline)) return std::nullopt;
    return request;
}

// Loops between lock and socket until one of them settles the matter. The outcome starts as
// Unavailable, so the early returns need only leave a reason in `why`.
InstanceClaim claimInstance(std::string_view name, const InstanceRequest& request, std::chrono::milliseconds patience)
{
    InstanceClaim claim;
    if (!isName(name)) {
        claim.why = "not a program name";
        return claim;
    }
    const std::string folder = privateRuntimeFolder(claim.why);
    if (folder.empty()) return claim;
    const std::string base = folder + "/" + std::string(name);
    const auto deadline = Clock::now() + patience;
    for (;;) {
        bool held = false;
        OwnedFd lock = takeLock(base + ".lock", held, claim.why);
        if (lock) {
            OwnedFd listening = listenAt(base + ".socket", claim.why);
            if (!listening) return claim;
            // The server now owns both descriptors, and the lock lasts as long as it does. A
            // caller must keep the returned server alive to remain the first instance.
            claim.server = InstanceServer(lock.release(), listening.release(), base + ".socket");
            claim.outcome = InstanceClaim::Outcome::First;
            return claim;
        }
        // Neither obtained nor held by another: the lock file itself failed, and trying again
        // would not help.
        if (!held) return claim;
        const Knock knocked = knock(base + ".socket", request, deadline, claim.why);
        if (knocked == Knock::Taken) {
            claim.outcome = InstanceClaim::Outcome::HandedOver;
            return claim;
        }
        // Tested after the knock, so even a patience of 0 gets one try at the lock and one at the
        // socket. With 50 ms and nobody listening, the 10 ms pause allows about five rounds.
        if (knocked == Knock::Failed || Clock::now() >= deadline) {
            if (claim.why.empty()) claim.why = "the running instance never listened";
            claim.outcome = InstanceClaim::Outcome::NoAnswer;
            return claim;
        }
        // The holder is still starting, or has just ended: its lock will say which.
        std::this_thread::sleep_for(kRetryPause);
    }
}

}  // namespace platform
