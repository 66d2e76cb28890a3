// Reaching inside a running scan: the scan hands out one round of pending
// events per directory visit, and a zero-interval timer fires in each.
#pragma once

#include <QTimer>

#include <functional>
#include <memory>

namespace zelko::testing {

class ScanRounds {
public:
    // Runs `action` at the n-th round from now.
    void at(int n, std::function<void()> action)
    {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this, n, action] {
            if (++count_ < n) return;
            timer_->stop();
            action();
        });
        timer_->start(0);
    }
    int count() const { return count_; }

private:
    std::unique_ptr<QTimer> timer_;
    int count_ = 0;
};

}  // namespace zelko::testing
