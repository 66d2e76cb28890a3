// The player on the real media engine, with scripted dialogs, a memory mixer
// and a launcher that records command lines: where the tests that play real
// files into real windows start from.
#pragma once

#include <gtest/gtest.h>

#include "platform/media.h"
#include "platform/mixer.h"
#include "player/shell.h"
#include "player/state.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_mixer.h"

namespace zelvora::testing {

class RealEnginePlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs = &zelko::testing::installScriptedDialogs();
        zelko::testing::installRecordingLauncher();
        platform::setMediaEngine(nullptr);
        auto mixer = std::make_shared<platform::MemoryMixer::State>();
        platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
        state() = PlayerState{};
        main = startPlayer(zelko::testing::testApp());
        ASSERT_NE(main, nullptr);
        video = videoWindow();
    }
    void TearDown() override
    {
        if (main && !main->destroyed()) tk::destroyWindow(main);
        zelko::testing::pumpEvents(100);
        platform::setMixerOpener({});
        platform::setProgramLauncher(nullptr);
    }
    // Opens `file` through the open button, as the user does.
    void open(const std::string& file)
    {
        dialogs->files.push_back(file);
        main->control("图形按钮2").click();
    }

    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    tk::Window* main = nullptr;
    tk::Window* video = nullptr;
};

}  // namespace zelvora::testing
