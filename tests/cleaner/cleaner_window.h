// The cleaner's real main window over a temporary tree that C: points at,
// with scripted dialogs and a pinned clock, for the deletion and log tests.
#pragma once

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cleaner/shell.h"
#include "platform/files.h"
#include "tests/cleaner/fixture.h"
#include "tests/cleaner/scan_rounds.h"
#include "tests/support/doubles.h"
#include "toolkit/toolkit.h"

namespace zelko::testing {

// Every line below starts with this moment.
inline constexpr tk::DateTime kLogClock{2026, 12, 13, 22, 5, 9};
// Has to match kLogClock. Minute 5 and second 9 appear as 05 and 09, so comparisons with it also
// cover the zero padding.
inline const std::string kStamp = "2026-12-13 22:05:09";

class CleanerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dialogs, clock and drive mapping are replaced before the window starts, so that its
        // start-up code already runs against them.
        dialogs = &installScriptedDialogs();
        tk::setClockOverride(kLogClock);
        setenv("ZELKO_DRIVE_C", tree.root().c_str(), 1);
        // Drops the mapping held so far, so that the root just set is the one in use when the
        // window starts.
        platform::resetDriveMap();
        main = brenvik::startCleaner(testApp());
        ASSERT_NE(main, nullptr);
        // Row 0 is the C: drive. With it ticked, a test can call scan() straight away.
        main->control("选择列表框1").setItemChecked(0, true);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at the null check, and after tests that destroyed
        // the window themselves, hence both conditions.
        if (main && !main->destroyed()) tk::destroyWindow(main);
        tk::setClockOverride(std::nullopt);
        unsetenv("ZELKO_DRIVE_C");
        platform::resetDriveMap();
    }

    tk::Control& results() const { return main->control("选择列表框2"); }
    tk::Control& log() const { return main->control("列表框1"); }
    void click(const char* button) const { main->control(button).click(); }
    void scan() const { click("按钮1"); }

    std::vector<std::string> texts(tk::Control& list) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.count(); ++i) out.push_back(list.itemText(i));
        return out;
    }
    std::vector<std::string> entries() const { return texts(results()); }
    std::vector<std::string> logLines() const { return texts(log()); }
    std::vector<bool> ticks() const
    {
        std::vector<bool> out;
        for (int i = 0; i < results().count(); ++i) out.push_back(results().itemChecked(i));
        return out;
    }
    // Only adds ticks: rows that are not named keep the state they had.
    void tick(std::initializer_list<int> rows) const
    {
        for (int r : rows) results().setItemChecked(r, true);
    }
    std::string native(const std::string& relative) const { return tree.root() + "/" + relative; }

    // Runs `action` inside the scan, at its n-th directory visit.
    void duringScan(int n, std::function<void()> action) { rounds.at(n, std::move(action)); }

    // Declared before rounds and so destroyed after it; the folder is removed once TearDown has
    // closed the window and the timer is gone.
    TempTree tree;
    ScriptedDialogHost* dialogs = nullptr;
    tk::Window* main = nullptr;
    ScanRounds rounds;
};

}  // namespace zelko::testing
