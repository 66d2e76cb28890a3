// The bar's radio as the user meets it: addresses typed into the page, the
// page's controls and scrolling title, the sound on the sound server, the
// test station on 127.0.0.1 going away and coming back, and what the bar
// remembers from one run to the next.
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "netbar/edge.h"
#include "netbar/forms.h"
#include "tests/netbar/fixture.h"
#include "tests/support/radio_server.h"
#include "tests/support/sound_streams.h"
#include "toolkit/html_view.h"

namespace nimbrel::testing {
namespace {

using Clock = std::chrono::steady_clock;
using zelko::testing::RadioServer;

using zelko::testing::soundServerStreams;

// A stream of this very bar, playing: other tests beside this one play
// their own sound on the same server.
bool soundFromTheBar() { return zelko::testing::ownStreamListed("Nimbrel", true); }

class RadioPageTest : public BarTest {
protected:
    tk::Window& open()
    {
        tk::Window& b = start();
        EXPECT_TRUE(waitLoaded());
        // The page has heard what the bar remembers: the way in is open.
        EXPECT_TRUE(waitFor([&] { return pageState("volume") != "" && script("typeof zelko") == "object"; }));
        return b;
    }
    bool waitState(const std::string& state, int ms = 15000)
    {
        return waitFor([&] { return pageState("state") == state; }, ms);
    }
    bool waitTitle(const std::function<bool(const std::string&)>& good, int ms = 15000)
    {
        return waitFor([&] { return good(pageState("title")); }, ms);
    }
    std::string describe()
    {
        return "state " + pageState("state") + ", title " + pageState("title") + ", button " + pageState("button");
    }
};

bool startsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

TEST_F(RadioPageTest, TheStationsTitlesScrollByAndItsSoundReachesTheSoundServer)
{
    RadioServer station(1.0);
    open();
    typeAddress(station.url("/live.mp3"));
    ASSERT_TRUE(waitTitle([](const std::string& t) { return startsWith(t, "Song "); })) << describe();
    EXPECT_NE(pageState("title").find("· Test FM"), std::string::npos) << pageState("title");
    const std::string first = pageState("title");
    EXPECT_TRUE(waitTitle([&](const std::string& t) { return startsWith(t, "Song ") && t != first; }, 5000));
    EXPECT_EQ(pageState("playing"), "true");
    EXPECT_EQ(pageState("button"), "暂停");
    EXPECT_TRUE(waitFor(soundFromTheBar, 5000)) << soundServerStreams();

    // Paused, a live stream is let go of: the button is back at play, and
    // no sound of the bar is left on the server.
    clickPage("play");
    EXPECT_TRUE(waitState("paused")) << describe();
    EXPECT_EQ(pageState("playing"), "false");
    EXPECT_EQ(pageState("button"), "播放");
    EXPECT_TRUE(waitFor([] { return !soundFromTheBar(); }, 5000)) << soundServerStreams();
    clickPage("play");
    EXPECT_TRUE(waitState("playing")) << describe();
    clickPage("stop");
    EXPECT_TRUE(waitState("idle")) << describe();
    EXPECT_EQ(pageState("title"), "Nimbrel 网络播放器");
}

TEST_F(RadioPageTest, EachBadAddressEndsInAPlainMessageWithinFifteenSecondsWhileTheBarStaysResponsive)
{
    RadioServer station;
    tk::Window& b = open();
    const struct {
        std::string typed;
        std::string says;
    } cases[] = {
        {"hello", "这不是一个地址"},
        {"mms://radio.example/live", "不支持这种地址（只播放 http、https 和本机文件）"},
        {station.url("/404"), "找不到（HTTP 404）"},
        {station.url("/500"), "服务器出错（HTTP 500）"},
        {station.url("/page.html"), "不是音频"},
        {station.url("/garbage"), "不是音频"},
        {station.url("/loop"), "转向次数过多"},
        {station.url("/self.m3u"), "播放列表指向自身"},
        {station.url("/big.pls"), "播放列表过大"},
        {station.url("/silent"), "服务器没有回应"},
        {"http://127.0.0.1:9/nothing.mp3", "连接被拒绝"},
        {RadioServer::mediaFolder() + "/no such file.mp3", "找不到"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        clickPage("stop");
        ASSERT_TRUE(waitState("idle")) << describe();
        const auto asked = Clock::now();
        typeAddress(c.typed);
        // Meanwhile the page answers and the edge logic moves the bar.
        mouseAt(10, 600);
        edgeTick(b);
        EXPECT_EQ(b.top(), -92);
        mouseAt(500, 0);
        edgeTick(b);
        EXPECT_EQ(b.top(), 0);
        EXPECT_TRUE(waitState("failed", 15000)) << describe();
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(15));
        EXPECT_EQ(pageState("title"), "无法播放：" + c.says);
        EXPECT_EQ(pageState("playing"), "false");
        EXPECT_EQ(pageState("button"), "播放");
    }
}

TEST_F(RadioPageTest, AStationThatGoesAwayPlaysAgainWithinThreeSecondsOfItsReturn)
{
    RadioServer station;
    open();
    typeAddress(station.url("/list.pls"));
    ASSERT_TRUE(waitTitle([](const std::string& t) { return startsWith(t, "Song "); })) << describe();
    station.kill();
    ASSERT_TRUE(waitTitle([](const std::string& t) { return t == "正在重新连接…"; })) << describe();
    EXPECT_EQ(pageState("playing"), "false");
    station.restart();
    const auto back = Clock::now();
    ASSERT_TRUE(waitState("playing", 10000)) << describe();
    EXPECT_LT(Clock::now() - back, std::chrono::seconds(3));
    EXPECT_TRUE(waitTitle([](const std::string& t) { return startsWith(t, "Song "); })) << describe();
    EXPECT_EQ(pageState("button"), "暂停");
}

// A mono tone of `seconds` as a WAVE file of 64-bit floats, which the
// player plays and a web page's own audio element did not.
void writeFloatTone(const std::string& path, double seconds)
{
    const int rate = 22050;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 8);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(1);
    u32(rate);
    u32(rate * 8);
    u16(8);
    u16(64);
    out.write("data", 4);
    u32(frames * 8);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double sample = 0.2 * std::sin(i * 0.1);
        out.write(reinterpret_cast<const char*>(&sample), 8);
    }
}

TEST_F(RadioPageTest, LocalFilesOfEveryKindThePlayerPlaysPlayInTheBar)
{
    const std::string wav = stateHome.path().toStdString() + "/float tone.wav";
    writeFloatTone(wav, 30);
    const std::string files[] = {wav, RadioServer::mediaFolder() + "/tone.ogg",
                                 RadioServer::mediaFolder() + "/tone.opus"};
    open();
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        typeAddress(file);
        EXPECT_TRUE(waitFor([&] { return pageState("playing") == "true" && std::stod(pageState("position")) > 0.3; }))
            << describe();
        EXPECT_NE(pageState("time").find(" / 00:"), std::string::npos) << pageState("time");
    }
}

// The clock ticks on the bar, drawn over the page's clock box, while the
// page itself changes nothing: a page that changes draws a frame.
TEST_F(RadioPageTest, TheClockTicksOverAPageThatStaysStill)
{
    RadioServer station(600);
    tk::Window& b = open();
    tk::Control& clock = b.control(ctl::kClock);
    EXPECT_TRUE(waitFor([&] { return clock.visible(); })) << "the clock was never placed";
    EXPECT_EQ(clock.caption(), "00:00 / 00:00");

    typeAddress(station.url("/live.mp3"));
    ASSERT_TRUE(waitFor([&] { return clock.caption() == "00:01"; })) << clock.caption() << ", " << describe();
    script("window.changes = 0; new MutationObserver((m) => { window.changes += m.length; })"
           ".observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true }); 0");
    ASSERT_TRUE(waitFor([&] { return clock.caption() == "00:04"; })) << clock.caption();
    EXPECT_EQ(script("window.changes"), "0");
    EXPECT_EQ(pageState("time"), "00:04");

    // Over the box, with the same middle.
    const std::string box = script("(() => { const r = document.getElementById('time').getBoundingClientRect();"
                                   " return (r.left + r.width / 2) + ' ' + (r.top + r.height / 2); })()");
    double middleX = 0, middleY = 0;
    ASSERT_EQ(std::sscanf(box.c_str(), "%lf %lf", &middleX, &middleY), 2) << box;
    EXPECT_NEAR(clock.left() + clock.width() / 2.0, view().left() + middleX, 1.0);
    EXPECT_NEAR(clock.top() + clock.height() / 2.0, view().top() + middleY, 1.0);
}

class RememberingTest : public RadioPageTest {
protected:
    // A list of two stations, one of them relative to the list's folder.
    std::string writeList(const std::string& first)
    {
        const std::string pls = stateHome.path().toStdString() + "/stations.pls";
        std::ofstream(pls) << "[playlist]\nNumberOfEntries=2\nFile1=" << first << "\nTitle1=Radio A\n"
                           << "File2=b.mp3\nVersion=2\n";
        return pls;
    }
    // Picks an item of the favourites' drop-down by its text, as the user does.
    void choose(const std::string& text)
    {
        script(
            "{ const list = document.getElementById('favourites');"
            "  list.selectedIndex = [...list.options].findIndex((o) => o.textContent === '" +
            text +
            "');"
            "  list.dispatchEvent(new Event('change')); } 'ok'");
    }
    void setVolume(int level)
    {
        script("{ const v = document.getElementById('volume'); v.value = " + std::to_string(level) +
               "; v.dispatchEvent(new Event('input')); v.dispatchEvent(new Event('change')); } 'ok'");
    }
    void quit()
    {
        bar->control("图形按钮2").click();
        zelko::testing::pumpEvents(50);
    }
};

TEST_F(RememberingTest, FavouritesRecentAddressesLastAddressAndVolumeLastBetweenRuns)
{
    RadioServer station;
    const std::string live = station.url("/live.mp3");
    const std::string tone = station.url("/tone.mp3");
    const std::string radioA = station.url("/tone.flac");
    open();
    EXPECT_EQ(pageState("volume"), "80");
    EXPECT_EQ(pageState("starred"), "false");
    typeAddress(live);
    ASSERT_TRUE(waitTitle([](const std::string& t) { return startsWith(t, "Song "); })) << describe();
    clickPage("star");
    ASSERT_TRUE(waitFor([&] { return pageState("starred") == "true"; }));
    const std::string favourites = pageState("favourites");
    EXPECT_TRUE(startsWith(favourites, live + ",Song ")) << favourites;
    // Imported: a list's entries, a relative one against the list's folder.
    dialogs->files.push_back(writeList(radioA));
    choose("导入播放列表…");
    ASSERT_TRUE(waitTitle([](const std::string& t) { return t == "已导入 2 个收藏"; })) << describe();
    const std::string b = "file://" + stateHome.path().toStdString() + "/b.mp3";
    EXPECT_TRUE(waitFor([&] {
        return pageState("favourites").find(radioA + ",Radio A," + b + ",") != std::string::npos;
    })) << pageState("favourites");
    typeAddress(tone);
    EXPECT_TRUE(waitState("playing")) << describe();
    // A favourite chosen from the drop-down plays.
    choose("Radio A");
    EXPECT_TRUE(waitFor([&] { return pageState("address") == radioA; }));
    EXPECT_TRUE(waitFor([&] { return pageState("title") == "tone.flac" && pageState("playing") == "true"; }))
        << describe();
    typeAddress(tone);
    setVolume(35);
    EXPECT_TRUE(waitState("playing")) << describe();
    const std::string remembered = pageState("favourites");
    const std::string offered = pageState("offered");
    EXPECT_EQ(offered, tone + "," + radioA + "," + live);
    quit();

    // Started again: the same.
    open();
    EXPECT_EQ(pageState("address"), tone);
    EXPECT_EQ(pageState("volume"), "35");
    EXPECT_EQ(pageState("favourites"), remembered);
    EXPECT_EQ(pageState("offered"), offered);
    EXPECT_EQ(pageState("state"), "idle");
    EXPECT_TRUE(QFile::exists(stateHome.path() + "/zelko/nimbrel.state"));
    // The star takes a favourite away again.
    typeAddress(live);
    clickPage("star");
    EXPECT_TRUE(waitFor([&] { return pageState("starred") == "false"; }));
    EXPECT_EQ(pageState("favourites").find(live), std::string::npos);
}

TEST_F(RadioPageTest, ThePageReachesOnlyTheVerbsTheBarOffers)
{
    open();
    // `zelko` can be neither replaced nor changed.
    EXPECT_EQ(script("try { window.zelko = null; } catch (e) {} String(typeof zelko.send)"), "function");
    EXPECT_EQ(script("'use strict'; try { zelko.send = null; 'changed' } catch (e) { 'kept' }"), "kept");
    // It is all the page has: the channel under it is out of the page's reach.
    EXPECT_EQ(script("Object.keys(zelko).sort().join(' ')"), "on send");
    EXPECT_EQ(script("typeof window.qt + ' ' + typeof window.QWebChannel"), "undefined undefined");
    // An unknown verb does nothing; the bar still answers its own.
    script("zelko.send('quit'); zelko.send('runProgram', 'xterm'); 'ok'");
    typeAddress("/nonexistent/a.mp3");
    EXPECT_TRUE(waitState("failed")) << describe();
    EXPECT_TRUE(launcher->commandLines.empty());
}

TEST_F(RadioPageTest, APageFromElsewhereGetsNoWayToTheBar)
{
    RadioServer station;
    setenv("ZELKO_START_PAGE", station.url("/page.html").c_str(), 1);
    start();
    const bool loaded = waitLoaded();
    unsetenv("ZELKO_START_PAGE");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(script("typeof window.zelko"), "undefined");
    EXPECT_EQ(script("typeof window.qt"), "undefined");
}

}  // namespace
}  // namespace nimbrel::testing
