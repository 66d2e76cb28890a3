// The volume slider against a real sound server's default sink.
#include <cstdio>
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

namespace {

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

int reportedPercent()
{
    std::smatch m;
    const std::string out = run("pactl get-sink-volume @DEFAULT_SINK@");
    return std::regex_search(out, m, std::regex("(\\d+)%")) ? std::stoi(m[1]) : -1;
}

TEST(PlayerVolumeOnSoundServer, SliderAndSinkFollowEachOther)
{
    if (!serverRunning()) {
        if (std::getenv("ZELKO_REQUIRE_PULSE")) FAIL() << "no sound server, though this run requires one";
        GTEST_SKIP() << "no sound server";
    }
    zelko::testing::installScriptedDialogs();
    zelko::testing::installRecordingMedia();
    state() = PlayerState{};
    tk::Window* main = startPlayer(zelko::testing::testApp());
    ASSERT_NE(main, nullptr) << "the real mixer must open when a server runs";
    tk::Control& slider = main->control("滑块条2");

    ASSERT_EQ(std::system("pactl set-sink-volume @DEFAULT_SINK@ 25%"), 0);
    pumpEvents(250);
    EXPECT_NEAR(slider.position(), sliderFromVolume(16384), 1);

    ASSERT_EQ(std::system("pactl set-sink-volume @DEFAULT_SINK@ 100%"), 0);
    pumpEvents(250);
    EXPECT_EQ(slider.position(), 0);

    slider.userSetPosition(8191);  // writes (32767 - 8191) * 2 = 49152, three quarters
    pumpEvents(50);
    EXPECT_EQ(reportedPercent(), 75);
    slider.userSetPosition(32767);
    pumpEvents(50);
    EXPECT_EQ(reportedPercent(), 0);

    tk::destroyWindow(main);
    std::system("pactl set-sink-volume @DEFAULT_SINK@ 100%");
}

}  // namespace
