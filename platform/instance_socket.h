// One instance of a program per user, where there is no session bus: a lock
// and a socket in a private folder of the user's runtime folder,
// $XDG_RUNTIME_DIR/zelko/NAME.lock and NAME.socket.
//
// The first start holds the lock for its whole life and listens on the
// socket; a later start finds the lock held, connects and hands its request
// over. The lock goes with the process however it ends, so a crashed first
// instance leaves only a socket file, which the next start takes over.
//
// Only a folder that is the user's own and shut to everyone else is used, and
// only a peer of the same user is spoken to. A request is a file of the state
// form (see state_store.h), read strictly:
//
//     zelko-state 1
//     file "/home/ann/Music/a.mp3"
//     end
//
// with no `file` line meaning "show yourself". The first instance answers
// with `accepted` before it acts on it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a later start asks of the running one.
struct InstanceRequest {
    std::vector<std::string> files;  // absolute paths; none: show yourself
    bool operator==(const InstanceRequest&) const = default;
};

std::string formatInstanceRequest(const InstanceRequest& request);
// Null when the bytes are not a request.
std::optional<InstanceRequest> parseInstanceRequest(std::string_view bytes);

struct InstanceClaim;
InstanceClaim claimInstance(std::string_view name, const InstanceRequest& request, std::chrono::milliseconds patience);

// The first instance's end: the lock it holds and the socket it listens on.
class InstanceServer {
public:
    InstanceServer() = default;
    InstanceServer(InstanceServer&& other) noexcept;
    InstanceServer& operator=(InstanceServer&& other) noexcept;
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;
    ~InstanceServer();

    bool listening() const { return listen_ >= 0; }
    // Readable when a later start has connected.
    int descriptor() const { return listen_; }
    // Takes one waiting connection: its request once read whole and answered,
    // or null (nothing waiting, another user, not a request, too slow).
    std::optional<InstanceRequest> take(std::chrono::milliseconds patience);

private:
    friend InstanceClaim claimInstance(std::string_view, const InstanceRequest&, std::chrono::milliseconds);
    InstanceServer(int lock, int listen, std::string socketPath);
    void close();
    int lock_ = -1;
    int listen_ = -1;
    std::string socketPath_;
};

struct InstanceClaim {
    enum class Outcome {
        First,        // this process is the instance; `server` listens
        HandedOver,   // the running instance took the request
        NoAnswer,     // an instance runs but did not take the request in time
        Unavailable,  // no private runtime folder: run as if alone
    };
    Outcome outcome = Outcome::Unavailable;
    InstanceServer server;
    std::string why;  // for NoAnswer and Unavailable
};

// Claims `name` ("Zelvora": letters and digits) for this user, or hands
// `request` to the instance that holds it, waiting at most `patience` for it
// to listen and answer.
InstanceClaim claimInstance(std::string_view name, const InstanceRequest& request, std::chrono::milliseconds patience);

// $XDG_RUNTIME_DIR/zelko made private when it is missing, or "" with the
// reason in `why` when there is no such folder the user alone can enter.
std::string privateRuntimeFolder(std::string& why);

}  // namespace platform
