// One descriptor that becomes readable when a client library has something
// to take: any of the descriptors its own loop last polled is readable, or a
// deadline it set has passed. A GUI loop can watch this one descriptor and
// sleep in between, however the library's set comes and goes. Private to
// platform/.
#pragma once

#include <poll.h>

#include <chrono>
#include <vector>

#include "platform/unique_fd.h"

namespace platform {

class WakeSignal {
public:
    WakeSignal();
    // -1 when the system could not make one: the caller must then poll.
    int descriptor() const { return epoll_.get(); }

    // The descriptors the library waits on now, replacing the last set. Only
    // their input counts: the library sends while it is being called anyway.
    void watch(const pollfd* fds, unsigned long count);
    // Wakes once `delay` has passed, on top of any input (0: at once);
    // a later call replaces the time.
    void wakeAfter(std::chrono::milliseconds delay);
    // Takes a passed deadline, so that the descriptor reads quiet again.
    void settle();

private:
    OwnedFd epoll_;
    OwnedFd timer_;
    std::vector<int> watched_;
};

}  // namespace platform
