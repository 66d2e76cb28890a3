/*
 * Brings up the bar for one test, takes it down again, and gives tests ways to act on its page.
 * SetUp points the state folder at a temporary one and installs the doubles before a bar exists.
 * start() then pins the screen and mouse, opens the bar and begins collecting load outcomes in
 * loads, which waitLoaded() reads. The helpers that touch the page go through script(), which
 * pumps events until the answer comes, so they need a started bar.
 */
#include "tests/netbar/fixture.h"

#include <cstdlib>

#include "netbar/shell.h"
#include "toolkit/html_view.h"

namespace nimbrel::testing {

void BarTest::SetUp()
{
    tk::enableHtmlView();
    ASSERT_TRUE(stateHome.isValid());
    if (const char* old = std::getenv("XDG_STATE_HOME")) savedStateHome = old;
    setenv("XDG_STATE_HOME", qPrintable(stateHome.path()), 1);
    launcher = &zelko::testing::installRecordingLauncher();
    dialogs = &zelko::testing::installScriptedDialogs();
}

void BarTest::TearDown()
{
    // A test may have closed the bar itself, so destroyed() is asked first. The overrides go only
    // after the pending events have run.
    if (bar && !bar->destroyed()) tk::destroyWindow(bar);
    zelko::testing::pumpEvents(50);
    tk::setMousePositionOverride(std::nullopt);
    tk::setScreenSizeOverride(std::nullopt);
    platform::setProgramLauncher(nullptr);
    // Empty stands for "was not set", so a variable that was set but empty comes back as unset.
    if (savedStateHome.empty())
        unsetenv("XDG_STATE_HOME");
    else
        setenv("XDG_STATE_HOME", savedStateHome.c_str(), 1);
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

bool BarTest::waitFor(const std::function<bool()>& done, int ms) { return zelko::testing::pumpUntil(done, ms); }

std::string BarTest::script(const std::string& code)
{
    bool answered = false;
    std::string result;
    tk::runScript(view(), code, [&](const std::string& r) {
        result = r;
        answered = true;
    });
    EXPECT_TRUE(waitFor([&] { return answered; })) << "no answer to " << code;
    return result;
}

std::string BarTest::pageState(const std::string& field)
{
    return script("String(JSON.parse(nimbrelPlayer.state())." + field + ")");
}

bool BarTest::waitPainted()
{
    // A frame callback runs once the page draws; the second, once that frame is out.
    script("window.zelkoPainted = false;"
           "requestAnimationFrame(() => requestAnimationFrame(() => { window.zelkoPainted = true; })); 'ok'");
    return waitFor([this] { return script("String(window.zelkoPainted)") == "true"; });
}

void BarTest::clickPage(const std::string& id)
{
    const std::string box = "document.getElementById('" + id + "').getBoundingClientRect()";
    // Rounded in the page so that stoi gets a whole number: x 10 and width 25 give 22.5, clicked
    // at 23.
    const int x = std::stoi(script("String(Math.round(" + box + ".x + " + box + ".width / 2))"));
    const int y = std::stoi(script("String(Math.round(" + box + ".y + " + box + ".height / 2))"));
    tk::clickHtmlView(view(), x, y);
}

void BarTest::typeAddress(const std::string& address)
{
    // As JSON: the address may hold quotes.
    std::string quoted = "\"";
    for (char c : address) {
        // Only quotes and backslashes are escaped: a"b is sent as "a\"b".
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    script("{ const box = document.getElementById('address'); box.value = " + quoted +
           "; box.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter'})); } 'ok'");
}

bool BarTest::waitLoaded()
{
    EXPECT_TRUE(waitFor([this] { return !loads.empty(); })) << "the start page never finished loading";
    // Later loads are also appended, so the first entry is the start page's own outcome.
    return !loads.empty() && loads.front();
}

}  // namespace nimbrel::testing
