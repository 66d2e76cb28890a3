// The volume slider against a real sound server's default sink.
#include <poll.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "player/shell.h"
#include "player/state.h"
#include "player/volume.h"
#include "tests/support/doubles.h"

using namespace zelvora;
using zelko::testing::pumpEvents;
using zelko::testing::pumpUntil;

namespace {

// Collects what the command prints on standard output; its exit status is dropped, and a failed
// popen gives an empty string. Lines longer than the buffer arrive in pieces and are joined again
// by the appends.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

bool serverRunning()
{
    return std::system("pactl info >/dev/null 2>&1") == 0;
}

// Takes the first percentage pactl prints, so for a sink with several channels it speaks for the
// first one listed. Without a match it gives -1, which no expected percentage equals.
int reportedPercent()
{
    std::smatch m;
    // The match refers into this string, so it must be a named object that outlives the search.
    const std::string out = run("pactl get-sink-volume @DEFAULT_SINK@");
    return std::regex_search(out, m, std::regex("(\\d+)%")) ? std::stoi(m[1]) : -1;
}

TEST(PlayerVolumeOnSoundServer, SliderAndSinkFollowEachOther)
{
    if (!serverRunning()) {
        // FAIL returns from the test, so the skip below is reached only when the environment
        // variable is unset.
        if (std::getenv("ZELKO_REQUIRE_PULSE")) FAIL() << "no sound server, though this run requires one";
        GTEST_SKIP() << "no sound server";
    }
    zelko::testing::installScriptedDialogs();
    zelko::testing::installRecordingMedia();
    // The player's state is global; it is reset before startPlayer so nothing from an earlier test
    // carries over.
    state() = PlayerState{};
    tk::Window* main = startPlayer(zelko::testing::testApp());
    ASSERT_NE(main, nullptr) << "the real mixer must open when a server runs";
    tk::Control& slider = main->control("滑块条2");

    ASSERT_EQ(std::system("pactl set-sink-volume @DEFAULT_SINK@ 25%"), 0);
    // 25% of 65536 steps is 16384. The result of the wait is ignored because the expectation after
    // it reports the slider's actual position on a timeout.
    pumpUntil([&] { return std::abs(slider.position() - sliderFromVolume(16384)) <= 1; });
    EXPECT_NEAR(slider.position(), sliderFromVolume(16384), 1);

    ASSERT_EQ(std::system("pactl set-sink-volume @DEFAULT_SINK@ 100%"), 0);
    pumpUntil([&] { return slider.position() == 0; });
    EXPECT_EQ(slider.position(), 0);

    slider.userSetPosition(8191);  // writes (32767 - 8191) * 2 = 49152, three quarters
    pumpEvents(50);
    EXPECT_EQ(reportedPercent(), 75);
    // The far end of the slider is silence: (32767 - 32767) * 2 = 0.
    slider.userSetPosition(32767);
    pumpEvents(50);
    EXPECT_EQ(reportedPercent(), 0);

    tk::destroyWindow(main);
    std::system("pactl set-sink-volume @DEFAULT_SINK@ 100%");
}


// The volume tick sleeps while nothing changes: the mixer's change descriptor
// must then be quiet, and a change on the server must still wake it.
TEST(PlayerVolumeOnSoundServer, AChangeOnTheServerWhileIdleReachesTheSlider)
{
    if (!serverRunning()) {
        if (std::getenv("ZELKO_REQUIRE_PULSE")) FAIL() << "no sound server, though this run requires one";
        GTEST_SKIP() << "no sound server";
    }
    zelko::testing::installScriptedDialogs();
    zelko::testing::installRecordingMedia();
    state() = PlayerState{};
    ASSERT_EQ(std::system("pactl set-sink-volume @DEFAULT_SINK@ 100%"), 0);
    tk::Window* main = startPlayer(zelko::testing::testApp());
    ASSERT_NE(main, nullptr);
    tk::Control& slider = main->control("滑块条2");
    pollfd change{platform::mixerChangeDescriptor(state().mixerHandle), POLLIN, 0};
    // poll skips a negative descriptor and returns 0, so without this check a missing descriptor
    // would pass for a quiet one below.
    ASSERT_GE(change.fd, 0);
    // A zero timeout makes poll a plain query. Both conditions must hold in the same round: no
    // change waiting, and the slider already at full volume.
    EXPECT_TRUE(pumpUntil([&] { return poll(&change, 1, 0) == 0 && slider.position() == 0; }))
        << "with nothing changing the tick must find nothing to read";
    EXPECT_EQ(main->control("时钟2").interval(), 100);

    for (int percent : {40, 70}) {
        pumpEvents(300);  // idle for a while, asleep
        ASSERT_EQ(std::system(("pactl set-sink-volume @DEFAULT_SINK@ " + std::to_string(percent) + "%").c_str()), 0);
        // For 40% this is 0.4 * 65535 = 26214; the comparison below allows one slider step for
        // rounding.
        const int expected = sliderFromVolume(static_cast<std::int32_t>(std::lround(percent / 100.0 * 65535)));
        EXPECT_TRUE(pumpUntil([&] { return std::abs(slider.position() - expected) <= 1; }))
            << percent << "%: slider at " << slider.position() << ", expected " << expected;
    }

    tk::destroyWindow(main);
    std::system("pactl set-sink-volume @DEFAULT_SINK@ 100%");
}

}  // namespace
