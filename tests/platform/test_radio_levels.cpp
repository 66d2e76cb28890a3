// The buffer levels that reach the radio: of the many a stream's buffer
// reports, those where it turns full or not full, which are all the radio
// acts on (it holds the sound while a buffer that once filled refills).
#include "platform/radio_player.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::radio {
namespace {

struct Case {
    const char* what;
    std::vector<int> levels;
    std::vector<bool> passed;
};

const Case kCases[] = {
    {"a steady stream below full: only its first level", {0, 35, 38, 40, 43, 38}, {true, false, false, false, false, false}},
    {"filling, then running dry and filling again",
     {10, 60, 100, 100, 91, 20, 0, 55, 100},
     {true, false, true, false, true, false, false, false, true}},
    {"full from the start", {100, 100, 99, 100}, {true, false, true, true}},
    {"over full counts as full", {100, 120, 99}, {true, false, true}},
};

TEST(RadioBufferLevels, OnlyTheTurnsBetweenFullAndNotFullReachTheRadio)
{
    for (const Case& c : kCases) {
        FullnessGate gate;
        std::vector<bool> passed;
        for (const int level : c.levels) passed.push_back(gate.passes(level));
        EXPECT_EQ(passed, c.passed) << c.what;
    }
}

}  // namespace
}  // namespace platform::radio
