// How live a window stays through a long handler: a zero-interval timer fires
// at every turn of the event loop, also the nested turns a handler lets run,
// and the gaps between turns (from the start to the first, between turns, and
// from the last to the end) are how long input would have waited.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zelko::bench {

class EventTurns {
public:
    EventTurns()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { mark(); });
    }

    void start()
    {
        gapsMs_.clear();
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    void stop()
    {
        timer_.stop();
        mark();
    }

    double longestMs() const { return gapsMs_.empty() ? 0 : *std::max_element(gapsMs_.begin(), gapsMs_.end()); }
    // The gap that 99 % of the gaps stay within.
    double percentile99Ms() const
    {
        if (gapsMs_.empty()) return 0;
        std::vector<double> sorted = gapsMs_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }
    std::size_t turns() const { return gapsMs_.empty() ? 0 : gapsMs_.size() - 1; }

    void print(const char* what) const
    {
        std::printf("%s_longest_stall_ms %.1f\n%s_p99_stall_ms %.1f\n%s_event_turns %zu\n", what, longestMs(), what,
                    percentile99Ms(), what, turns());
    }

private:
    void mark()
    {
        const qint64 now = clock_.nsecsElapsed();
        gapsMs_.push_back(static_cast<double>(now - last_) / 1e6);
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    std::vector<double> gapsMs_;
};

}  // namespace zelko::bench
