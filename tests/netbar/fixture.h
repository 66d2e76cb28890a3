// The bar on the offscreen platform, with its real HTML view, a pinned
// screen and mouse, and a launcher that records instead of starting.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QTemporaryDir>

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

    // A field of the page's own state function, as text.
    std::string pageState(const std::string& field);
    // Waits until the page has drawn a frame, so that a click lands on what it shows.
    bool waitPainted();
    // A click in the middle of the page's element `id`, as the user makes it.
    void clickPage(const std::string& id);
    // The address typed into the page's box and Enter pressed.
    void typeAddress(const std::string& address);

    static void mouseAt(int x, int y) { tk::setMousePositionOverride(std::make_pair(x, y)); }

    // What the bar remembers goes to a folder of the test's own.
    QTemporaryDir stateHome;
    std::string savedStateHome;
    tk::Window* bar = nullptr;
    zelko::testing::RecordingLauncher* launcher = nullptr;
    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    std::vector<bool> loads;  // outcomes of every finished load, in order
};

}  // namespace nimbrel::testing
