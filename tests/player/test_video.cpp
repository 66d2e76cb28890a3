// The video window: the picture fitted on every resize, full screen and back,
// the mouse watch, closing, and where the window goes for a new video.
#include <algorithm>

#include "player/video.h"
#include "tests/player/player_fixture.h"

using namespace zelvora;
using zelvora::testing::Commands;

namespace {

// Tests start from playVideo(), which opens a clip, checks that it plays in a visible window and
// then discards the commands sent so far. The lists compared afterwards therefore hold only what
// the test itself caused.
class VideoTest : public zelvora::testing::PlayerFixture {
protected:
    // A 320 x 240 video playing in its shown window.
    void playVideo()
    {
        open("/m/clip.avi");
        ASSERT_EQ(state().isPlaying, 1);
        ASSERT_TRUE(video->visible());
        sent();
    }
    // The timer behind the mouse watch: an interval of 200 means that it runs, 0 that it is
    // stopped.
    tk::Control& watch() { return main->control("检测鼠标时钟"); }
};

TEST_F(VideoTest, EveryResizePutsThePictureAtTheClientSize)
{
    playVideo();
    // The code the engine gives back for the "put" command. Finding it in lastMciResult shows that
    // a resize stores its result.
    putCode = 263;
    video->setWidth(400);
    video->setHeight(300);
    // Width and height are set separately, so the picture is fitted twice, the first time still
    // with the old height of 240.
    EXPECT_EQ(sent(), (Commands{"put MCI window at 0 0 400 240", "put MCI window at 0 0 400 300"}));
    EXPECT_EQ(state().lastMciResult, 263);
}

TEST_F(VideoTest, FullScreenSavesTheFramedGeometryAndCoversTheScreen)
{
    playVideo();
    const tk::Rect framed = geometry(*video);
    main->control("图形按钮3").click();
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::None);
    EXPECT_EQ(geometry(*video), (tk::Rect{0, 0, 1280, 800}));
    // Width first, then height: each resize refits the picture.
    EXPECT_EQ(sent(), (Commands{"put MCI window at 0 0 1280 240", "put MCI window at 0 0 1280 800"}));
    // A reference to the live state, not a copy, so the later checks through s see what the
    // following clicks change.
    const auto& s = state();
    EXPECT_EQ((tk::Rect{s.savedVideoLeft, s.savedVideoTop, s.savedVideoWidth, s.savedVideoHeight}), framed);
    EXPECT_EQ(watch().interval(), 200);
    EXPECT_EQ(s.lastMouseX, 500);
    EXPECT_EQ(s.lastMouseY, 400);

    // Pressed again, it keeps what the first press saved (not the screen size).
    tk::setMousePositionOverride(std::make_pair(20, 30));
    main->control("图形按钮3").click();
    EXPECT_EQ((tk::Rect{s.savedVideoLeft, s.savedVideoTop, s.savedVideoWidth, s.savedVideoHeight}), framed);
    // The second press does take the new mouse position, even though it leaves the saved geometry
    // alone.
    EXPECT_EQ(s.lastMouseX, 20);

    // Normal size: border back, height, left, top, width restored, watch stopped.
    main->control("图形按钮4").click();
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::Normal);
    EXPECT_EQ(geometry(*video), framed);
    // Height is restored before width, which gives 1280 x 240 on the way to 320 x 240; moving the
    // window sends nothing. The second press left no command here either, since the window already
    // had the size of the screen.
    EXPECT_EQ(sent(), (Commands{"put MCI window at 0 0 1280 240", "put MCI window at 0 0 320 240"}));
    EXPECT_EQ(watch().interval(), 0);
}

TEST_F(VideoTest, FullScreenIsRefusedWhileNothingPlays)
{
    playVideo();
    main->control("图形按钮6").click();  // pause
    sent();
    const tk::Rect framed = geometry(*video);
    main->control("图形按钮3").click();
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::Normal);
    EXPECT_EQ(geometry(*video), framed);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(watch().interval(), 0);
}

TEST_F(VideoTest, NormalSizeWithoutFullScreenAppliesNoSavedGeometry)
{
    // Before any file, and after a video sized the window: nothing was saved by full screen.
    const tk::Rect form = geometry(*video);
    main->control("图形按钮4").click();
    EXPECT_EQ(geometry(*video), form);
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::Normal);

    playVideo();
    const tk::Rect sized = geometry(*video);
    // Started by hand, without full screen, to show that the normal-size button stops the watch in
    // any case.
    watch().setInterval(200);
    main->control("图形按钮4").click();
    EXPECT_EQ(geometry(*video), sized);
    // Guards against a window that collapsed to nothing, which comparing two equal rectangles
    // would not reveal.
    EXPECT_GT(sized.width, 0);
    EXPECT_EQ(watch().interval(), 0);
}

// Each axis is measured on its own and has to differ by more than 10. (510, 410) is about 14
// pixels away diagonally and still raises nothing, while (511, 400) does.
TEST_F(VideoTest, TheMouseWatchRaisesTheControlsOnlyForAMoveOfElevenPixels)
{
    playVideo();
    main->control("图形按钮3").click();  // remembers (500, 400)
    struct Case {
        int x, y;
        bool raises;
    } cases[] = {
        {510, 410, false}, {490, 390, false}, {500, 400, false},
        {511, 400, true},  {500, 389, true},  {489, 411, true}, {1279, 0, true},
    };
    for (const Case& c : cases) {
        // Put back for every case, because a move that raises the controls also becomes the new
        // remembered position.
        state().lastMouseX = 500;
        state().lastMouseY = 400;
        main->setWindowState(tk::WindowState::Minimised);
        tk::setMousePositionOverride(std::make_pair(c.x, c.y));
        mouseWatch();
        const bool raised = main->windowState() == tk::WindowState::Normal;
        EXPECT_EQ(raised, c.raises) << c.x << "," << c.y;
        // A small move leaves the remembered position as it was, so slow movement adds up: two
        // steps of 6 pixels in one direction end 12 away and raise the controls.
        EXPECT_EQ(state().lastMouseX, c.raises ? c.x : 500) << c.x << "," << c.y;
        EXPECT_EQ(state().lastMouseY, c.raises ? c.y : 400) << c.x << "," << c.y;
    }

    // Not playing: nothing, however far the mouse went; the timer keeps running.
    main->control("图形按钮6").click();
    main->setWindowState(tk::WindowState::Minimised);
    tk::setMousePositionOverride(std::make_pair(0, 0));
    mouseWatch();
    EXPECT_EQ(main->windowState(), tk::WindowState::Minimised);
    // Still the value from the last raising case, (1279, 0), although the mouse is now at (0, 0).
    EXPECT_EQ(state().lastMouseX, 1279);
    EXPECT_EQ(watch().interval(), 200);
}

TEST_F(VideoTest, TheWatchTimerTicksTheWatch)
{
    playVideo();
    main->control("图形按钮3").click();
    main->setWindowState(tk::WindowState::Minimised);
    tk::setMousePositionOverride(std::make_pair(600, 400));
    // Here the timer has to call the watch itself. It ticks every 200 ms, so the limit leaves room
    // for several ticks, and the loop ends as soon as the window is back.
    for (int waited = 0; waited < 2000 && main->windowState() != tk::WindowState::Normal; waited += 20)
        zelko::testing::pumpEvents(20);
    EXPECT_EQ(main->windowState(), tk::WindowState::Normal);
    EXPECT_EQ(state().lastMouseX, 600);
}

TEST_F(VideoTest, ActivatingAMaximisedVideoWindowStartsTheWatch)
{
    playVideo();
    videoActivated();
    EXPECT_EQ(watch().interval(), 0) << "a framed window starts nothing";
    video->setWindowState(tk::WindowState::Maximised);
    tk::bringToFront(*video);
    // Activation may arrive only through the event loop, so events are pumped until the timer
    // starts or the limit is reached.
    for (int waited = 0; waited < 1000 && watch().interval() == 0; waited += 20) zelko::testing::pumpEvents(20);
    EXPECT_EQ(watch().interval(), 200);
    // The value is still the one from the reset state, so the first tick compares the mouse with
    // that and not with where it was on activation.
    EXPECT_EQ(state().lastMouseX, 0) << "the remembered position is not refreshed";
}

TEST_F(VideoTest, ClosingTheVideoWindowHidesItAndPauses)
{
    playVideo();
    main->control("图形按钮3").click();
    sent();
    // Gives "stop MCI" a definite answer of 0, which the check on lastMciResult then looks for.
    media->rules.push_back({"stop MCI", 0, ""});
    video->requestClose();
    EXPECT_FALSE(video->destroyed());
    EXPECT_FALSE(video->visible());
    EXPECT_EQ(sent(), Commands{"stop MCI"});
    EXPECT_EQ(state().lastMciResult, 0);
    EXPECT_EQ(status(), "暂停状态");
    EXPECT_EQ(state().isPlaying, 0);
    EXPECT_EQ(main->control("时钟1").interval(), 0);
    // The interval stays at 200, but with isPlaying at 0 each tick does nothing.
    EXPECT_EQ(watch().interval(), 200) << "the watch idles instead";

    // Play shows it again, still screen-sized and borderless.
    main->control("图形按钮5").click();
    EXPECT_TRUE(video->visible());
    EXPECT_EQ(geometry(*video), (tk::Rect{0, 0, 1280, 800}));
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::None);
    EXPECT_EQ(status(), "正在播放文件");
}

// Full screen asks only whether something plays, not whether there is a picture. The geometry
// changes, but neither button may make the hidden window appear.
TEST_F(VideoTest, FullScreenOnASoundFileResizesTheHiddenWindow)
{
    open("/m/song.mp3");
    ASSERT_EQ(state().isPlaying, 1);
    ASSERT_FALSE(video->visible());
    main->control("图形按钮3").click();
    EXPECT_FALSE(video->visible());
    EXPECT_EQ(geometry(*video), (tk::Rect{0, 0, 1280, 800}));
    EXPECT_EQ(watch().interval(), 200);
    main->control("图形按钮4").click();
    EXPECT_FALSE(video->visible());
    EXPECT_EQ(watch().interval(), 0);
}

// Rectangles that merely touch do not overlap: one ending at x = 10 and one starting at x = 10
// give false, because the comparisons are strict.
bool overlaps(const tk::Rect& a, const tk::Rect& b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

// Shared edges count as inside, so a rectangle that fills the area exactly passes.
bool inside(const tk::Rect& r, const tk::Rect& area)
{
    return r.left >= area.left && r.top >= area.top && r.left + r.width <= area.left + area.width &&
           r.top + r.height <= area.top + area.height;
}

// The window as the screen sees it: its own area and the frame around it.
tk::Rect outer(const tk::Window& w)
{
    // left and top already name the corner of the frame, while width and height cover only the
    // client area, so the margins are added to the size alone.
    const auto m = w.frameMargins();
    return {w.left(), w.top(), w.width() + m.left + m.right, w.height() + m.top + m.bottom};
}

TEST_F(VideoTest, ANewVideoFitsTheScreenAndKeepsClearOfThePanel)
{
    playVideo();  // the window has been framed once: its frame counts from here on
    struct Case {
        int width, height;
        tk::Rect area;
        bool scaled;
    } cases[] = {
        {320, 240, {0, 0, 1280, 800}, false},
        {1280, 720, {0, 0, 1280, 800}, true},   // with its frame it would run off the screen
        {1280, 720, {0, 28, 1280, 700}, true},  // a panel at the top
        {1920, 1080, {0, 0, 1280, 800}, true},
        {400, 3000, {0, 0, 1280, 800}, true},
        {1000, 600, {0, 0, 1280, 800}, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        tk::setScreenAvailableAreaOverride(c.area);
        // Both values are reset, because a window taken as placed by the user keeps its position
        // and would skip the placement tested here.
        state().placedVideoWidth = 0;  // a window the user has not touched
        state().videoUserPlaced = false;
        // The engine's reply holds left, top, width and height; the last two are the size of the
        // video.
        destination = "0 0 " + std::to_string(c.width) + " " + std::to_string(c.height);
        open("/m/clip.mp4");
        const tk::Rect r = geometry(*video);
        const tk::Rect frame = outer(*video);
        EXPECT_TRUE(inside(frame, c.area)) << name << " at " << r.left << "," << r.top << " " << frame.width << "x"
                                           << frame.height;
        // Cross-multiplying compares the proportions without fractions and allows about one pixel
        // of rounding. For 1920 x 1080, a fitted 1280 x 720 gives 0, and 1280 x 719 gives 1920,
        // which is just accepted.
        EXPECT_LE(std::abs(r.width * c.height - r.height * c.width), std::max(c.width, c.height)) << name << ": aspect";
        // A scaled window has to fill the area in one direction, otherwise it was shrunk more than
        // necessary. One that fits must keep the exact size of the video.
        if (c.scaled)
            EXPECT_TRUE(frame.width == c.area.width || frame.height == c.area.height) << name << ": as large as fits";
        else
            EXPECT_EQ((std::pair{r.width, r.height}), (std::pair{c.width, c.height})) << name;
        EXPECT_EQ(state().savedVideoWidth, r.width) << name << ": the saved size is the fitted one";
        EXPECT_EQ(state().savedVideoHeight, r.height) << name;
    }

    tk::setScreenAvailableAreaOverride(tk::Rect{0, 0, 1280, 800});
    state().placedVideoWidth = 0;
    destination = "0 0 320 240";
    open("/m/clip.mp4");
    // Checked only for a small video, since a large one may leave no room beside the panel.
    EXPECT_FALSE(overlaps(outer(*video), geometry(*main)));
}

TEST_F(VideoTest, AfterTheUserMovesTheWindowTheNextFileKeepsItsPlace)
{
    playVideo();
    video->setLeft(600);  // dragged by its title bar
    video->setTop(420);
    destination = "0 0 352 288";
    open("/m/next.mp4");
    EXPECT_EQ(geometry(*video), (tk::Rect{600, 420, 352, 288}));
    destination = "0 0 320 240";
    open("/m/third.mp4");
    EXPECT_EQ(geometry(*video), (tk::Rect{600, 420, 320, 240})) << "kept from then on";

    // Still never off the screen: a larger video is moved back inside.
    destination = "0 0 1000 600";
    open("/m/big.mp4");
    // At (600, 420) this video would reach to 1600 x 1020, so keeping the whole window on the
    // screen outweighs keeping its place.
    EXPECT_TRUE(inside(outer(*video), tk::Rect{0, 0, 1280, 800}));
}

TEST_F(VideoTest, AVideoWithoutASizeLeavesTheWindowAsItIs)
{
    playVideo();
    const tk::Rect before = geometry(*video);
    // A zero size, a negative width and a height that is no number: each is ignored, and the saved
    // size stays as it was too.
    for (const char* reply : {"0 0 0 0", "0 0 -5 240", "0 0 320 x"}) {
        destination = reply;
        open("/m/odd.mp4");
        EXPECT_EQ(geometry(*video), before) << reply;
        EXPECT_EQ(state().savedVideoWidth, before.width) << reply;
    }
}

// The places are tried in order, with a gap of 8 pixels. Above, centred: left is 400 + (422 - 320)
// / 2 = 451, top is 500 - 240 - 8 = 252. To the right: 100 + 422 + 8 = 530. To the left: 850 - 320
// - 8 = 522. Beside the panel the tops line up, unless the window would pass the bottom: 150 + 700
// exceeds 800, so the top becomes 100.
TEST(VideoPlacement, AboveThePanelElseBesideItElseInside)
{
    const tk::Rect screen{0, 0, 1280, 800};
    struct Case {
        tk::Rect main;
        int width, height;
        tk::Rect expected;
    } cases[] = {
        {{400, 500, 422, 120}, 320, 240, {451, 252, 320, 240}},    // above, centred
        {{100, 100, 422, 120}, 320, 240, {530, 100, 320, 240}},    // no room above: to the right
        {{850, 100, 422, 120}, 320, 240, {522, 100, 320, 240}},    // nor on the right: to the left
        {{100, 150, 422, 120}, 320, 700, {530, 100, 320, 700}},    // beside, kept above the screen's bottom
        {{100, 100, 422, 120}, 1280, 741, {0, 50, 1280, 741}},     // no room anywhere: the fallback, inside
    };
    // The last argument gives the fallback position. In the final case, left 50 moves to 0 because
    // 1280 pixels need the full width, while top 50 stays, since 50 + 741 = 791 still fits into
    // 800.
    for (const Case& c : cases)
        EXPECT_EQ(placeBeside(c.main, c.width, c.height, screen, {50, 50, 0, 0}), c.expected)
            << c.main.left << "," << c.main.top << " " << c.width << "x" << c.height;
}

}  // namespace
