// The bar on the offscreen platform, with its real HTML view, a pinned
// screen and mouse, and a launcher that records instead of starting.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/doubles.h"
#include "toolkit/toolkit.h"

namespace nimbrel::testing {

class BarTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the bar the way the program does, on a screen `screenWidth` wide.
    tk::Window& start(int screenWidth = 1280);
    tk::Control& view() { return bar->control("超文本浏览框1"); }

    // Pumps events until `done` holds or `ms` pass; true when it held.
    static bool waitFor(const std::function<bool()>& done, int ms = 15000);
    // Runs a script in the page and waits for its result.
    std::string script(const std::string& code);
    // Waits until the view's first load has finished; its outcome.
    bool waitLoaded();

    static void mouseAt(int x, int y) { tk::setMousePositionOverride(std::make_pair(x, y)); }

    tk::Window* bar = nullptr;
    zelko::testing::RecordingLauncher* launcher = nullptr;
    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    std::vector<bool> loads;  // outcomes of every finished load, in order
};

}  // namespace nimbrel::testing
