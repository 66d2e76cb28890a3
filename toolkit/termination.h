// Requests to end from outside the program. Private to toolkit/.
#pragma once

#include <functional>
#include <memory>

namespace tk::detail {

// While it lives, a request to end (SIGTERM from a logout or `kill`, SIGHUP,
// Ctrl+C) runs `end` on the event loop, once any modal dialog open has been
// closed, so that the program ends the way its own close ends it and keeps
// what it keeps then. A second request ends the process at once, as without
// it, and so does the first after two seconds.
class TerminationWatch {
public:
    explicit TerminationWatch(std::function<void()> end);
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

}  // namespace tk::detail
