// The player on the desktop's session bus, where media keys and the desktop's
// media widget find it: play, pause, seek and open arrive here and go to the
// program's own handlers, and what it plays is announced as it changes.
// Without a session bus nothing is registered and the program runs as before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDBusMessage;

namespace tk {

enum class RemoteStatus { Stopped, Paused, Playing };

// What the program is doing, as its windows show it.
struct RemoteState {
    RemoteStatus status = RemoteStatus::Stopped;
    std::string file;  // the native path that is open; empty when nothing is
    std::int64_t lengthUs = 0;
    int track = 0;  // a new number whenever another track begins
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;  // something open, or a stopped file that play opens again
    bool operator==(const RemoteState&) const = default;
};

// The program's side. Every handler is optional; a missing one does nothing.
struct RemoteHandlers {
    std::function<RemoteState()> state;
    std::function<std::int64_t()> positionUs;
    std::function<void()> play, pause, playPause, stop, next, previous, raise, quit;
    // A position within the open track, already checked against its length.
    std::function<void(std::int64_t positionUs)> seekTo;
    // An existing local file; false when it could not be opened.
    std::function<bool(const std::string& path)> open;
};

struct RemoteIdentity {
    std::string name;          // the last part of the bus name
    std::string identity;      // what the desktop calls the program
    std::string desktopEntry;  // the menu entry's name without ".desktop"
    std::vector<std::string> mimeTypes;
};

class MediaRemote {
public:
    MediaRemote(RemoteIdentity identity, RemoteHandlers handlers);
    ~MediaRemote();
    MediaRemote(const MediaRemote&) = delete;
    MediaRemote& operator=(const MediaRemote&) = delete;

    // The bus name held, or empty when there is no session bus. When another
    // client holds the plain name, the program's own instance name.
    std::string busName() const;
    // Reads the program's state and announces what changed. Runs by itself
    // each time the event loop has handled what was pending.
    void refresh();

    struct Impl;

private:
    friend QDBusMessage answerCall(MediaRemote& remote, const QDBusMessage& call);
    std::unique_ptr<Impl> d_;
};

}  // namespace tk
