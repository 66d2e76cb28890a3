// The bar's HTML view and its own player page, in the real browser engine.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "netbar/edge.h"
#include "netbar/start_page.h"
#include "tests/netbar/fixture.h"
#include "tests/support/radio_server.h"
#include "toolkit/html_view.h"
#include "toolkit/internal.h"

namespace nimbrel::testing {
namespace {

// A mono 16-bit tone of `seconds`, as a PCM WAVE file.
void writeTone(const std::string& path, double seconds)
{
    const int rate = 22050;
    const int frames = static_cast<int>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    // Writes the bytes as they lie in memory, which is the order WAVE wants on a little-endian
    // machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // This size counts what follows it: 36 more header bytes and 2 bytes a frame. For 4 seconds
    // that is 88200 frames, 176400 data bytes and 176436 here.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    // A step of 0.1 radians a frame makes a tone of about 351 Hz, and the peak of 8000 stays well
    // inside 16 bits.
    for (int i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.1))));
}

// Gives each test an empty settings folder and no start page variable, so that the page chosen
// depends only on what the test itself sets.
class StartPageTest : public BarTest {
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        ASSERT_TRUE(config.isValid());
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig = old;
        setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);
        unsetenv("ZELKO_START_PAGE");
    }
    void TearDown() override
    {
        unsetenv("ZELKO_START_PAGE");
        if (savedConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        // Last, so that this class's settings are undone before the base takes down the bar and
        // its own variable.
        BarTest::TearDown();
    }
    void writeSettings(const std::string& text)
    {
        // The stream below does not create folders. Being a temporary, it is closed at the end of
        // its statement, so the file is complete before startPage reads it, and each call replaces
        // the former text.
        QDir(config.path()).mkpath("zelko");
        std::ofstream(config.path().toStdString() + "/zelko/settings.ini") << text;
    }

    QTemporaryDir config;
    std::string savedConfig;
};

// The answer changes between calls with no restart, so startPage looks at the variable and the
// file each time. The quotes around the setting are not part of the address, and other sections
// before it do no harm.
TEST_F(StartPageTest, TheVariableWinsOverTheSettingWhichWinsOverTheOwnPage)
{
    EXPECT_EQ(startPage(), kOwnPlayerPage);
    writeSettings("[drives]\nD=/tmp\n[netbar]\nstartPage = \"https://radio.example/play.htm\"\n");
    EXPECT_EQ(startPage(), "https://radio.example/play.htm");
    setenv("ZELKO_START_PAGE", "http://127.0.0.1:9/play.htm", 1);
    EXPECT_EQ(startPage(), "http://127.0.0.1:9/play.htm");
    // Set but empty counts as not set, so the setting applies again.
    setenv("ZELKO_START_PAGE", "", 1);
    EXPECT_EQ(startPage(), "https://radio.example/play.htm");
    writeSettings("[netbar]\n; nothing set\n");
    EXPECT_EQ(startPage(), kOwnPlayerPage);
}

TEST_F(StartPageTest, APageThatCannotLoadShowsTheErrorPageOnceAndTheBarCarriesOn)
{
    const char* pages[] = {
        "http://127.0.0.1:9/play.htm",  // nobody listens
        "file:///nonexistent/zelko/play.htm", "nosuchscheme://host/play.htm",
        "zelko://nimbrel/missing.htm",        "::not an address::",
    };
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        // The list is shared by all passes; left over outcomes would satisfy waitLoaded before the
        // new page has failed.
        loads.clear();
        // Must be set before start, which is when the bar picks its page.
        setenv("ZELKO_START_PAGE", page, 1);
        tk::Window& b = start();
        EXPECT_FALSE(waitLoaded());
        // No retry: the one failed load stays the only one.
        EXPECT_FALSE(waitFor([&] { return loads.size() > 1; }, 1500)) << "the failed load was tried again";
        EXPECT_EQ(loads.size(), 1u);
        // After a failed load the edge logic must still work, so the bar is sent up once more.
        mouseAt(10, 600);
        edgeTick(b);
        EXPECT_EQ(b.top(), -92);
        tk::destroyWindow(bar);
    }
}

TEST_F(BarTest, OpensItsOwnPlayerPageAndTakesFocus)
{
    start();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(tk::htmlViewAddress(view()), kOwnPlayerPage);
    EXPECT_EQ(tk::htmlViewTitle(view()), "Nimbrel 网络播放器");
    // Everything the page uses comes from the bar itself.
    EXPECT_EQ(script("getComputedStyle(document.body).backgroundImage.includes('gradient')"), "true");
    EXPECT_EQ(script("typeof window.nimbrelPlayer"), "object");
    EXPECT_EQ(script("typeof window.zelko.send"), "function");
    EXPECT_EQ(
        script("performance.getEntriesByType('resource').filter(e => !e.name.startsWith('zelko://nimbrel/')).length"),
        "0");
    // The keyboard goes to the view when the bar is active.
    QWidget* v = view().impl().widget;
    // Asks the window for its focus widget, not the application, since that holds even when the
    // window is not active. The engine may put the focus on a widget inside the view, hence the
    // check for a descendant.
    QWidget* focus = v->window()->focusWidget();
    EXPECT_TRUE(focus == v || v->isAncestorOf(focus));
}

TEST_F(BarTest, StaysOnItsStartPagesOrigin)
{
    start();
    ASSERT_TRUE(waitLoaded());
    // A page that would load, and the kinds the engine itself never starts.
    zelko::testing::RadioServer web;
    // Who turns an attempt away: the view refuses it before it starts, or
    // takes it back once the engine went there without asking; or the engine
    // itself never starts it.
    enum class Stop { Refused, TakenBack, Engine };
    const struct {
        const char* how;
        std::string code;
        Stop stop;
    } attempts[] = {
        {"a live web page", "location.href = '" + web.url("/page.html") + "'", Stop::Refused},
        {"location", "location.href = 'http://127.0.0.1:9/'", Stop::Refused},
        {"link", "const a = document.createElement('a'); a.href = 'about:blank'; document.body.append(a); a.click()",
         Stop::TakenBack},
        {"view source", "location.href = 'view-source:zelko://nimbrel/play.htm'", Stop::Engine},
        {"data", "location.href = 'data:text/html,<p>elsewhere'", Stop::Engine},
        {"another host", "location.href = 'zelko://other/play.htm'", Stop::Refused},
    };
    // After each attempt the page goes on to a marker page of its own origin;
    // once the marker shows and stays, no navigation is pending. An attempt
    // the view turns away is seen turned away first, so that the marker cannot
    // overtake it while it loads.
    int marker = 0;
    // Each marker has its own number, so an earlier one cannot pass for this one. The second wait
    // is turned round: it succeeds when the address does not change for 300 ms.
    auto reachesMarker = [&] {
        const std::string page = std::string(kOwnPlayerPage) + "?marker=" + std::to_string(++marker);
        script("location.href = '" + page + "'; 'ok'");
        return waitFor([&] { return tk::htmlViewAddress(view()) == page; }) &&
               !waitFor([&] { return tk::htmlViewAddress(view()) != page; }, 300);
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.how);
        // Read before the attempt, because the counter runs on over all of them and only a rise
        // shows that this one was turned away.
        const int before = tk::htmlViewTurnedAway(view());
        const int pages = std::stoi(script("String(history.length)"));
        // The closing value gives script an answer to wait for, whatever the attempt itself
        // yields.
        script(a.code + "; 'tried'");
        if (a.stop != Stop::Engine) {
            EXPECT_TRUE(waitFor([&] { return tk::htmlViewTurnedAway(view()) > before; })) << "never turned away";
            // Compares only the beginning, as the page may still carry the marker query of the
            // attempt before.
            EXPECT_TRUE(waitFor([&] { return tk::htmlViewAddress(view()).rfind(kOwnPlayerPage, 0) == 0; }));
        }
        EXPECT_TRUE(reachesMarker()) << "left for " << tk::htmlViewAddress(view());
        // Never started, an attempt leaves no page in the history.
        if (a.stop != Stop::TakenBack) {
            // The one extra entry is the marker page. For an attempt taken back the count is not
            // checked, because the engine did go there.
            EXPECT_EQ(std::stoi(script("String(history.length)")), pages + 1);
        }
    }
    // A new window opens nowhere.
    const auto windows = QApplication::topLevelWidgets().size();
    script("window.open('zelko://nimbrel/play.htm'); 'ok'");
    EXPECT_TRUE(reachesMarker());
    // The marker was reached first, so a window that was going to open has had time to appear.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    // Its own origin is fine.
    script("location.href = 'zelko://nimbrel/play.htm?again'; 'ok'");
    EXPECT_TRUE(waitFor([&] { return tk::htmlViewAddress(view()) == "zelko://nimbrel/play.htm?again"; }));
}

// The two climbing addresses differ in form: one hides the slash as %2F, so it stays within a
// single path segment, the other hides the dots as %2e, which a URL parser may resolve before
// asking. The stylesheet is the counter-check that a permitted file does load by the same means.
TEST_F(BarTest, ServesOnlyTheFilesOfItsPageFolder)
{
    start();
    ASSERT_TRUE(waitLoaded());
    // skin.png lies one folder up from the page: it must not be reachable.
    script(R"(window.probe = {};
        for (const [name, src] of [['css', 'play.css'], ['up', '..%2Fskin.png'], ['dots', '%2e%2e/skin.png']]) {
          const link = document.createElement(name === 'css' ? 'link' : 'img');
          if (name === 'css') { link.rel = 'stylesheet'; link.href = src; } else { link.src = src; }
          link.onload = () => { window.probe[name] = 'loaded'; };
          link.onerror = () => { window.probe[name] = 'refused'; };
          document.head.append(link);
        } 'ok')");
    // Each probe writes its entry on success or failure, so three entries mean that all are
    // decided.
    EXPECT_TRUE(waitFor([&] { return script("Object.keys(window.probe).length") == "3"; }));
    EXPECT_EQ(script("window.probe.css"), "loaded");
    EXPECT_EQ(script("window.probe.up"), "refused");
    EXPECT_EQ(script("window.probe.dots"), "refused");
}

TEST_F(BarTest, ContextMenuOffersCopyOnlyWithASelectionAndReload)
{
    start();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(tk::htmlViewMenu(view()), std::vector<std::string>{"重新加载"});
    script("getSelection().selectAllChildren(document.getElementById('title-text')); 'ok'");
    // The selection reaches the view some time after the script has answered, so the longer menu
    // is waited for before its entries are compared.
    EXPECT_TRUE(waitFor([&] { return tk::htmlViewMenu(view()).size() == 2; }));
    EXPECT_EQ(tk::htmlViewMenu(view()), (std::vector<std::string>{"复制", "重新加载"}));
}

// Adds a four-second tone to play. Its file name holds a space and Chinese characters, so
// addresses must be encoded and titles decoded for the tests to pass.
class PlayerPageTest : public BarTest {
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        wav = dir.path().toStdString() + "/测试 tone.wav";
        writeTone(wav, 4);
    }
    std::string state(const char* field) { return pageState(field); }
    void click(const std::string& id) { clickPage(id); }

    QTemporaryDir dir;
    std::string wav;
};

TEST_F(PlayerPageTest, PlaysALocalFileByItsAddressAndTheTimeMoves)
{
    start();
    ASSERT_TRUE(waitLoaded());
    // Percent-encoded: the space becomes %20, while the title checked below must come back as the
    // plain name.
    const std::string url = QUrl::fromLocalFile(QString::fromStdString(wav)).toString(QUrl::FullyEncoded).toStdString();
    script("document.getElementById('address').value = '" + url + "'; 'ok'");
    // The click goes by position on the drawn page, so the page has to be painted first.
    ASSERT_TRUE(waitPainted());
    click("play");
    // Seconds are cut, not rounded, so this text stands for one second only and has to be caught
    // while the events are pumped.
    EXPECT_TRUE(waitFor([&] { return state("time") == "00:01 / 00:04"; })) << state("time") << " " << state("title");
    EXPECT_EQ(state("title"), "测试 tone.wav");
    EXPECT_EQ(state("playing"), "true");
    // Play/pause pauses, and the time holds.
    click("play");
    EXPECT_TRUE(waitFor([&] { return state("state") == "paused"; }));
    EXPECT_EQ(state("playing"), "false");
    const std::string held = state("position");
    // Expected to run out: any change within 500 ms means the pause did not hold.
    EXPECT_FALSE(waitFor([&] { return state("position") != held; }, 500)) << "moved on from " << held;
}

TEST_F(PlayerPageTest, PicksALocalFileThroughTheDialogHost)
{
    start();
    ASSERT_TRUE(waitLoaded());
    // The answer is queued before the click, so that it is ready when the dialog is asked for.
    dialogs->files.push_back(wav);
    ASSERT_TRUE(waitPainted());
    click("pick");
    EXPECT_TRUE(waitFor([&] { return !dialogs->fileRequests.empty(); })) << "no file dialog";
    EXPECT_TRUE(waitFor([&] { return state("title") == "测试 tone.wav" && state("playing") == "true"; }));
    EXPECT_TRUE(waitFor([&] { return std::stod(state("position")) > 0.5; }));
    // The page keeps the path as it was picked, not a file address made from it.
    EXPECT_EQ(state("address"), wav);
}

}  // namespace
}  // namespace nimbrel::testing
