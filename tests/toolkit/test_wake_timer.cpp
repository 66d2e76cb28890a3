// Timers that sleep until a descriptor reads ready, checked with a pipe.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "tests/support/doubles.h"
#include "toolkit/toolkit.h"

using namespace tk;
using zelko::testing::pumpEvents;
using zelko::testing::pumpUntil;

namespace {

constexpr int kInterval = 20;

struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe()
    {
        close(ends[0]);
        close(ends[1]);
    }
    void poke() const { ASSERT_EQ(write(ends[1], "x", 1), 1); }
    void drain() const
    {
        char buf[64];
        while (read(ends[0], buf, sizeof buf) > 0) {
        }
    }
};

class WakeTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const WindowSpec form{.name = "唤醒", .title = "Wake", .rect = {10, 10, 120, 60},
                              .controls = {{.kind = Kind::Timer, .name = "时钟", .interval = kInterval}}};
        window = loadWindow(form, [this](Window& w) {
            w.control("时钟").onTick([this] {
                ++ticks;
                if (drains) signal.drain();
            });
        });
        timer = &window->control("时钟");
    }
    void TearDown() override { destroyWindow(window); }

    // No tick comes over `ms` milliseconds, ten and more intervals.
    void expectAsleep(int ms = 15 * kInterval)
    {
        const int seen = ticks;
        pumpEvents(ms);
        EXPECT_EQ(ticks, seen) << "the timer ticked with nothing to read";
    }

    Pipe signal;
    bool drains = true;
    int ticks = 0;
    Window* window = nullptr;
    Control* timer = nullptr;
};

TEST_F(WakeTimerTest, SleepsUntilItsDescriptorReadsReadyAndTicksOncePerChange)
{
    wakeTimerOn(*timer, signal.ends[0]);
    // The tick already running comes, then the timer sleeps.
    ASSERT_TRUE(pumpUntil([&] { return ticks == 1; }));
    expectAsleep();
    EXPECT_EQ(timer->interval(), kInterval) << "the program sees the interval it set";

    signal.poke();
    signal.poke();  // a burst is taken by one tick
    ASSERT_TRUE(pumpUntil([&] { return ticks == 2; }));
    expectAsleep();

    // Stopped, a change wakes nothing; started again, it ticks once and sleeps.
    timer->setInterval(0);
    signal.poke();
    expectAsleep();
    timer->setInterval(kInterval);
    ASSERT_TRUE(pumpUntil([&] { return ticks == 3; }));
    expectAsleep();

    // Without a descriptor it is an ordinary timer again.
    wakeTimerOn(*timer, -1);
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 6; }));
}

TEST_F(WakeTimerTest, ADescriptorLeftReadyPacesTicksAtTheIntervalAndDestroyEndsThem)
{
    drains = false;
    signal.poke();
    wakeTimerOn(*timer, signal.ends[0]);
    const auto start = std::chrono::steady_clock::now();
    pumpEvents(10 * kInterval);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ticks, 2) << "a change still unread must keep the ticks coming";
    EXPECT_LE(ticks, elapsed / kInterval + 2) << "one tick per interval, however long the descriptor stays ready";

    destroyWindow(window);
    const int seen = ticks;
    pumpEvents(5 * kInterval);
    EXPECT_EQ(ticks, seen);
}

}  // namespace
