// When a stream that dropped is tried again: 1, 2, 4 ... seconds after each
// failed try, never more than 30 s apart, and only for 10 minutes after the
// drop. Pure arithmetic, so that the schedule can be held against its rule.
#pragma once

#include <chrono>
#include <optional>

namespace platform::radio {

inline constexpr std::chrono::seconds kFirstRetryDelay{1};
inline constexpr std::chrono::seconds kLongestRetryDelay{30};
inline constexpr std::chrono::minutes kRetryWindow{10};

// The wait before try number `failedTries` + 1, counted from the last
// failure (or from the drop, before the first try).
std::chrono::seconds retryDelay(int failedTries);

// When the next try is due, `sinceDrop` after the drop and `failedTries`
// tries in; nothing once that would fall past the window: time to give up.
std::optional<std::chrono::milliseconds> nextRetry(std::chrono::milliseconds sinceDrop, int failedTries);

}  // namespace platform::radio
