// What the bar's screen reads, made from the radio's status.
#include <cmath>

#include <gtest/gtest.h>

#include "netbar/now_showing.h"

namespace nimbrel::testing {
namespace {

TEST(BarClock, ReadsMinutesAndSecondsHoursPastTheHourAndNoLengthWhenLive)
{
    struct Case {
        double position, length;
        bool live;
        const char* shown;
    };
    // Seconds are cut, so 4.99 reads 00:04, and hours appear only on the side that reaches them.
    // Negative and not-a-number positions read as zero. A huge length is capped at 1000000000000
    // seconds, which is 277777777 hours, 46 minutes and 40 seconds.
    const Case cases[] = {
        {0, 0, false, "00:00 / 00:00"},       {4.99, 240, false, "00:04 / 04:00"},
        {59.5, 0, true, "00:59"},             {3599, 7200, false, "59:59 / 2:00:00"},
        {3661, 0, true, "1:01:01"},           {-3, 10, false, "00:00 / 00:10"},
        {std::nan(""), 1e300, false, "00:00 / 277777777:46:40"},
    };
    for (const Case& c : cases) {
        platform::radio::Status s;
        s.position = c.position;
        s.length = c.length;
        s.live = c.live;
        EXPECT_EQ(clockText(s), c.shown) << c.position << " of " << c.length;
    }
}

}  // namespace
}  // namespace nimbrel::testing
