// What reaches the radio's thread: the program's commands, and the messages
// its pipeline posts on GStreamer's threads. Part of the media engine module.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include <gio/gio.h>

#include "platform/gst_ptr.h"

namespace platform::radio {

enum class Verb { Play, Pause, Resume, Stop, Volume, Quit };

// Every command but a volume changes what plays.
struct Command {
    Verb verb = Verb::Stop;
    std::string address;  // Play
    int volume = 0;       // Volume

    bool transport() const { return verb != Verb::Volume; }
};

struct InboxItem {
    bool isCommand = false;
    Command command;
    gst::Message message;
    unsigned generation = 0;  // of the pipeline that posted the message
};

class Inbox {
public:
    Inbox() : waiting_(g_cancellable_new()) {}

    // A command that changes what plays also cancels the radio's wait on the
    // network, at the same moment, so that the two never part.
    void postCommand(Command command);
    // From GStreamer's threads; a pipeline that floods the inbox loses its
    // least important messages rather than growing it without end.
    void postMessage(gst::Message message, unsigned generation);
    // The items that came, waiting for the first of them until `until`.
    std::deque<InboxItem> take(std::chrono::steady_clock::time_point until);
    // Cancelled while a command that changes what plays waits to be taken:
    // what a probe of the network is handed, to be cut short by it.
    GCancellable* transportWaiting() const { return waiting_.get(); }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<InboxItem> items_;
    std::size_t commands_ = 0;
    gst::GObj<GCancellable> waiting_;
};

}  // namespace platform::radio
