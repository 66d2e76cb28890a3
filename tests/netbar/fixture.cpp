/*
 * Sets up and takes down the surroundings of each bar test. SetUp installs the doubles, start()
 * then pins the screen and mouse before it creates the bar, and script() and waitLoaded() pump
 * events until a callback has stored its answer. Both need start() first, because they work on the
 * bar's view.
 */
#include "tests/netbar/fixture.h"

#include "netbar/shell.h"
#include "toolkit/html_view.h"

namespace nimbrel::testing {

void BarTest::SetUp()
{
    tk::enableHtmlView();
    launcher = &zelko::testing::installRecordingLauncher();
    dialogs = &zelko::testing::installScriptedDialogs();
}

void BarTest::TearDown()
{
    // A test may have closed the bar itself, so it is destroyed only if that has not happened yet.
    // Events are pumped before the overrides go.
    if (bar && !bar->destroyed()) tk::destroyWindow(bar);
    zelko::testing::pumpEvents(50);
    tk::setMousePositionOverride(std::nullopt);
    tk::setScreenSizeOverride(std::nullopt);
    platform::setProgramLauncher(nullptr);
}

tk::Window& BarTest::start(int screenWidth)
{
    tk::setScreenSizeOverride(std::make_pair(screenWidth, 800));
    // Far from the bar until a test says otherwise.
    mouseAt(screenWidth / 2, 600);
    bar = startBar();
    EXPECT_NE(bar, nullptr);
    tk::onLoadFinished(view(), [this](bool ok) { loads.push_back(ok); });
    return *bar;
}

bool BarTest::waitFor(const std::function<bool()>& done, int ms)
{
    return zelko::testing::pumpUntil(done, ms);
}

std::string BarTest::script(const std::string& code)
{
    bool answered = false;
    std::string result;
    tk::runScript(view(), code, [&](const std::string& r) {
        result = r;
        answered = true;
    });
    // The callback writes to locals by reference, so it must run before this function returns.
    EXPECT_TRUE(waitFor([&] { return answered; })) << "no answer to " << code;
    return result;
}

bool BarTest::waitLoaded()
{
    EXPECT_TRUE(waitFor([this] { return !loads.empty(); })) << "the start page never finished loading";
    // Checks for an empty list again because a timed-out EXPECT carries on, and front() needs an
    // element.
    return !loads.empty() && loads.front();
}

}  // namespace nimbrel::testing
