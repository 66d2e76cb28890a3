#include "platform/reconnect.h"

#include <algorithm>

namespace platform::radio {

std::chrono::seconds retryDelay(int failedTries)
{
    if (failedTries <= 0) return kFirstRetryDelay;
    // Doubling past 30 s within a few tries; the cap keeps the shift small.
    const int shift = std::min(failedTries, 5);
    return std::min(kLongestRetryDelay, kFirstRetryDelay * (1 << shift));
}

std::optional<std::chrono::milliseconds> nextRetry(std::chrono::milliseconds sinceDrop, int failedTries)
{
    const std::chrono::milliseconds delay = retryDelay(failedTries);
    if (sinceDrop + delay > kRetryWindow) return std::nullopt;
    return delay;
}

}  // namespace platform::radio
