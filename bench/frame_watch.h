// When a video's first picture is on the screen: a thread of its own, on a
// connection of its own to the X server, reads one row of the screen across
// a window every millisecond until it shows the test picture's colour bars
// (bench/playback.sh makes the clip from them). Both programs of the
// first-frame benchmark watch the same way.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace zelko::bench {

class FrameWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Watches the X window `window` on the display named by DISPLAY.
    explicit FrameWatch(unsigned long window) : window_(window)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~FrameWatch()
    {
        stop_ = true;
        thread_.join();
    }
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    bool seen() const { return seen_; }
    Clock::time_point when() const { return when_; }

private:
    void run();

    unsigned long window_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> seen_{false};
    Clock::time_point when_{};
    std::thread thread_;
};

}  // namespace zelko::bench
