#include "platform/wake_signal.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

bool add(int epoll, int fd)
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

WakeSignal::WakeSignal()
    : epoll_(epoll_create1(EPOLL_CLOEXEC)), timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    // Without its timer the signal could sleep through a retry: no signal then.
    if (!timer_ || !epoll_ || !add(epoll_.get(), timer_.get())) epoll_.reset();
}

void WakeSignal::watch(const pollfd* fds, unsigned long count)
{
    if (!epoll_) return;
    std::vector<int> now;
    for (unsigned long i = 0; i < count; ++i)
        if (fds[i].fd >= 0) now.push_back(fds[i].fd);
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    // A closed descriptor has already left the set on its own, and its number
    // may since name another file: so every one is added afresh (a file still
    // watched answers "exists"), and the ones that left go, so that a number
    // reused by someone else is never watched.
    for (int fd : watched_)
        if (!std::binary_search(now.begin(), now.end(), fd)) epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd, nullptr);
    for (int fd : now) add(epoll_.get(), fd);
    watched_ = std::move(now);
}

void WakeSignal::wakeAfter(std::chrono::milliseconds delay)
{
    if (!timer_) return;
    itimerspec when{};
    // A zero time would disarm the timer; one nanosecond is "at once".
    const auto ns = std::max<std::int64_t>(1, std::chrono::nanoseconds(delay).count());
    when.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    timerfd_settime(timer_.get(), 0, &when, nullptr);
}

void WakeSignal::settle()
{
    if (!timer_) return;
    std::uint64_t expirations = 0;
    while (::read(timer_.get(), &expirations, sizeof expirations) > 0) {}
}

}  // namespace platform
