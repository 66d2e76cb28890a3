// The net bar's radio on the real engine, against the test radio station on
// 127.0.0.1: every kind of address a radio directory hands out, the titles
// of a stream, each bad address, and a station that goes away and comes back.
#include "platform/radio.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/radio_server.h"

namespace platform::radio {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using zelko::testing::RadioServer;

// Drives a radio session through play, pause, resume and stop, and judges it by the status it
// reports. The tests wait through waitFor, which stores each status it reads in last, so the
// checks after a wait look at the very status that ended it. Most tests start a RadioServer of
// their own and ask it for addresses; some kill and restart it to see the session reconnect. A
// wait that is expected to fail proves that something did not happen for the whole of its limit.
class RadioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = openSession("test radio");
        ASSERT_NE(session, nullptr) << "the media engine did not load";
    }

    // Waits on the radio's descriptor until `done` holds of its status, or `limit` passes.
    bool waitFor(const std::function<bool(const Status&)>& done, std::chrono::milliseconds limit = 15s)
    {
        // The status is read before the deadline is checked, so the condition is tested at least
        // once, and once more after the final sleep. The poll sleeps at most 100 ms, which keeps
        // the deadline working even if the descriptor never signals; a wait can therefore overrun
        // its limit slightly.
        const auto deadline = Clock::now() + limit;
        for (;;) {
            last = session->status();
            if (done(last)) return true;
            if (Clock::now() >= deadline) return false;
            pollfd p{session->descriptor(), POLLIN, 0};
            ::poll(&p, 1, 100);
        }
    }
    bool waitState(State state, std::chrono::milliseconds limit = 15s)
    {
        return waitFor([state](const Status& s) { return s.state == state; }, limit);
    }
    // Playing, and the position moving on: sound is going out. The engine
    // counts the position from the first sample out, a second or two after
    // it starts playing a stream (gst-play-1.0 shows the same).
    bool waitSounding(std::chrono::milliseconds limit = 15s)
    {
        // The limit covers only reaching Playing; the position then has up to 10 s more to move.
        // With a limit of 20 s the whole call can take about 30 s.
        if (!waitState(State::Playing, limit)) return false;
        // Copied out because the next wait overwrites last. From 2.0, for example, the position
        // has to pass 2.3 while still Playing.
        const double from = last.position;
        return waitFor([from](const Status& s) { return s.state == State::Playing && s.position > from + 0.3; }, 10s);
    }
    std::string describe() const
    {
        return "state " + std::to_string(static_cast<int>(last.state)) + " problem " +
               std::to_string(static_cast<int>(last.problem)) + " http " + std::to_string(last.httpStatus) +
               " position " + std::to_string(last.position) + " at " + last.address;
    }

    std::unique_ptr<Session> session;
    // The latest status read by waitFor, kept after a timeout too, so describe can tell where the
    // session got stuck.
    Status last;
};

TEST_F(RadioTest, EveryKindOfAddressPlays)
{
    RadioServer station;
    const std::string live = station.url("/live.mp3");
    const struct {
        std::string typed;
        std::string plays;  // the address that ends up playing
        bool live;
    } cases[] = {
        {live, live, true},
        {station.url("/shoutcast.mp3"), station.url("/shoutcast.mp3"), true},
        {station.url("/live.ogg"), station.url("/live.ogg"), true},
        {station.url("/live.opus"), station.url("/live.opus"), true},
        {station.url("/live.aac"), station.url("/live.aac"), true},
        {station.url("/tone.flac"), station.url("/tone.flac"), false},
        {station.url("/tone.mp3"), station.url("/tone.mp3"), false},
        {station.url("/hls/vod.m3u8"), station.url("/hls/vod.m3u8"), false},
        {station.url("/hls/live.m3u8"), station.url("/hls/live.m3u8"), true},
        // Lists, their first entry dead: the second plays.
        {station.url("/list.pls"), live, true},
        {station.url("/list.m3u"), live, true},
        {station.url("/list.xspf"), live, true},
        {station.url("/typeless"), live, true},
        {station.url("/nest1.m3u"), live, true},
        {station.url("/relative.m3u"), live, true},
        {station.url("/redirect/5"), live, true},
        {"127.0.0.1:" + std::to_string(station.port()) + "/live.mp3", live, true},
        {RadioServer::mediaFolder() + "/tone.ogg", "file://" + RadioServer::mediaFolder() + "/tone.ogg", false},
    };
    // There is no stop between cases, so each play also has to replace the stream before it. The
    // address check shows that the new one took over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        session->play(c.typed);
        EXPECT_TRUE(waitSounding(20s)) << describe();
        EXPECT_EQ(last.address, c.plays);
        EXPECT_EQ(last.live, c.live);
        // Only finite streams are held to a length.
        if (!c.live) {
            EXPECT_GT(last.length, 15.0);
        }
    }
    session->stop();
    EXPECT_TRUE(waitState(State::Idle));
}

TEST_F(RadioTest, NowPlayingTitlesFollowTheStream)
{
    RadioServer station(1.0);
    session->play(station.url("/live.mp3"));
    ASSERT_TRUE(waitFor([](const Status& s) { return s.title.rfind("Song ", 0) == 0; })) << describe();
    EXPECT_EQ(last.station, "Test FM");
    // A copy, since last changes with every status read while waiting for the next title.
    const std::string first = last.title;
    EXPECT_TRUE(waitFor([&](const Status& s) { return s.title.rfind("Song ", 0) == 0 && s.title != first; }, 5s));

    // Titles in GBK, as Chinese stations send them.
    session->play(station.url("/gbk.mp3"));
    // The title is compared with this file's own text, so GBK bytes passed through unconverted
    // would not match.
    EXPECT_TRUE(waitFor([](const Status& s) { return s.title.find("首 歌") != std::string::npos; })) << last.title;
    // A stream's own tags name what plays when there is no ICY title.
    session->play(station.url("/tone.ogg"));
    EXPECT_TRUE(waitFor([](const Status& s) { return s.title == "Zelko - Tone"; })) << last.title;
}

TEST_F(RadioTest, EachBadAddressEndsInItsOwnProblemWithinFifteenSeconds)
{
    RadioServer station;
    const std::string folder = RadioServer::mediaFolder();
    // An http of 0 means the status code is not checked for that case. The redirect cases fix the
    // limit from both sides: /redirect/5 plays in the test above, while /redirect/6 fails here.
    const struct {
        std::string typed;
        Problem problem;
        int http;
    } cases[] = {
        {"hello", Problem::BadAddress, 0},
        {"http://exa mple.com/", Problem::BadAddress, 0},
        {"mms://radio.example/live", Problem::Unsupported, 0},
        {station.url("/404"), Problem::NotFound, 404},
        {station.url("/500"), Problem::ServerError, 500},
        {station.url("/page.html"), Problem::NotAudio, 200},
        {station.url("/garbage"), Problem::NotAudio, 0},
        {station.url("/loop"), Problem::TooManyRedirects, 302},
        {station.url("/redirect/6"), Problem::TooManyRedirects, 302},
        {station.url("/redirect-file"), Problem::Unsupported, 302},
        {station.url("/self.m3u"), Problem::PlaylistLoop, 0},
        {station.url("/deep1.m3u"), Problem::PlaylistTooDeep, 0},
        {station.url("/big.pls"), Problem::PlaylistTooLarge, 0},
        {station.url("/to-file.m3u"), Problem::Unsupported, 0},
        {station.url("/silent"), Problem::NoAnswer, 0},
        {"http://127.0.0.1:9/nothing.mp3", Problem::Refused, 0},
        {folder + "/no such file.mp3", Problem::NotFound, 0},
        {folder, Problem::NotAudio, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Going through Idle first keeps the Failed state of the previous case from satisfying the
        // wait for this one.
        session->stop();
        ASSERT_TRUE(waitState(State::Idle));
        const auto asked = Clock::now();
        session->play(c.typed);
        EXPECT_TRUE(waitState(State::Failed, 15s)) << describe();
        // Measured from before play, because the wait alone can run a little past its limit.
        EXPECT_LT(Clock::now() - asked, 15s);
        EXPECT_EQ(last.problem, c.problem) << describe();
        if (c.http) {
            EXPECT_EQ(last.httpStatus, c.http);
        }
    }
}

TEST_F(RadioTest, AStationThatGoesAwayIsPlayingAgainWithinThreeSecondsOfItsReturn)
{
    RadioServer station;
    session->play(station.url("/list.pls"));
    ASSERT_TRUE(waitSounding()) << describe();
    station.kill();
    ASSERT_TRUE(waitState(State::Reconnecting, 15s)) << describe();
    // Down for a moment: nothing plays meanwhile.
    EXPECT_FALSE(waitState(State::Playing, 500ms));
    station.restart();
    // Taken once restart has returned, so the time spent inside that call is not counted. The wait
    // below allows 10 s, so a slow return fails on the 3 s check with the stream playing, apart
    // from one that never comes.
    const auto back = Clock::now();
    ASSERT_TRUE(waitState(State::Playing, 10s)) << describe();
    EXPECT_LT(Clock::now() - back, 3s);
    EXPECT_TRUE(waitSounding());
    // The session was given a list, yet it must come back to the stream that was playing from it.
    EXPECT_EQ(last.address, station.url("/live.mp3"));
}

// With the connection held open, no disconnect announces the loss; the session has to notice that
// data stopped arriving.
TEST_F(RadioTest, AStalledStreamIsReconnected)
{
    RadioServer station;
    session->play(station.url("/stall.mp3"));
    ASSERT_TRUE(waitSounding()) << describe();
    // It sends three seconds and then nothing, the connection held open.
    EXPECT_TRUE(waitState(State::Reconnecting, 20s)) << describe();
    EXPECT_TRUE(waitState(State::Playing, 10s)) << describe();
}

TEST_F(RadioTest, PauseAndANewAddressCancelReconnecting)
{
    RadioServer station;
    const std::string tone = RadioServer::mediaFolder() + "/tone.mp3";
    session->play(station.url("/live.mp3"));
    ASSERT_TRUE(waitSounding()) << describe();
    station.kill();
    ASSERT_TRUE(waitState(State::Reconnecting)) << describe();
    session->pause();
    ASSERT_TRUE(waitState(State::Paused));
    station.restart();
    // The station is reachable again, so a reconnect still pending would show as a change of
    // state. Four seconds is longer than the three a return may take in the test above, and the
    // wait must run out in full.
    EXPECT_FALSE(waitFor([](const Status& s) { return s.state != State::Paused; }, 4s)) << describe();
    // Resuming a live stream connects afresh.
    session->resume();
    EXPECT_TRUE(waitSounding()) << describe();

    station.kill();
    ASSERT_TRUE(waitState(State::Reconnecting)) << describe();
    session->play(tone);
    EXPECT_TRUE(waitSounding()) << describe();
    station.restart();
    // Here the address is watched instead of the state: a leftover reconnect would bring the live
    // stream's address back over the file's.
    EXPECT_FALSE(waitFor([&](const Status& s) { return s.address != "file://" + tone; }, 4s)) << describe();

    // A finite stream holds its place while paused.
    session->pause();
    ASSERT_TRUE(waitState(State::Paused));
    const double held = last.position;
    // The 0.2 s margin allows for a position that settles slightly after the pause; playing on for
    // the full second would exceed it.
    EXPECT_FALSE(waitFor([held](const Status& s) { return s.position > held + 0.2; }, 1s));
    session->resume();
    EXPECT_TRUE(waitSounding());
    // Resuming must go on from the held place, where starting over would report a smaller
    // position.
    EXPECT_GE(last.position, held);
}

}  // namespace
}  // namespace platform::radio
