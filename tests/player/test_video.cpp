// The video window: the picture fitted on every resize, full screen and back,
// the mouse watch, closing, and where the window goes for a new video.
#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>

#include "player/video.h"
#include "player/video_place.h"
#include "tests/player/player_fixture.h"

using namespace zelvora;
using zelvora::testing::Commands;

namespace {

// Drives the video window through the skin's buttons and through direct calls of mouseWatch() and
// videoActivated(). Tests compare whole lists of media commands, so each calls sent() beforehand
// to take away those that belong to its preparation.
class VideoTest : public zelvora::testing::PlayerFixture {
protected:
    // A 320 x 240 video playing in its shown window.
    void playVideo()
    {
        open("/m/clip.avi");
        ASSERT_EQ(state().playing, Playing::Yes);
        ASSERT_TRUE(video->visible());
        sent();
    }
    // The timer behind mouseWatch(). Interval 0 means that the watch is stopped, 200 that it runs.
    tk::Control& watch() { return main->control("检测鼠标时钟"); }
};

// Width and height are set one after the other, and each change sends its own "put". At 400 x 240
// the 4:3 picture stays 320 wide with (400 - 320) / 2 = 40 free on the left; at 400 x 300 it fills
// the window. The result of the command, 263 here, is kept.
TEST_F(VideoTest, EveryResizePutsThePictureInTheLargestAreaOfItsShape)
{
    playVideo();
    putCode = 263;
    video->setWidth(400);
    video->setHeight(300);
    EXPECT_EQ(sent(), (Commands{"put MCI window at 40 0 320 240", "put MCI window at 0 0 400 300"}));
    EXPECT_EQ(state().lastMciResult, 263);
}

TEST(VideoPicture, KeepsItsAspectInTheMiddleOfTheWindow)
{
    // The smaller of the two scales decides. For 320 x 240 on 1280 x 800 the height allows 3.33
    // and the width 4, so the picture becomes 1066.67, rounded to 1067, by 800. The remaining 213
    // pixels are halved and rounded down to a left edge of 106.
    struct Case {
        int clientWidth, clientHeight, videoWidth, videoHeight;
        tk::Rect expected;
    } cases[] = {
        {1280, 800, 1920, 1080, {0, 40, 1280, 720}},  // 16:9 on 16:10: bars above and below
        {1280, 800, 320, 240, {106, 0, 1067, 800}},   // 4:3: bars left and right
        {320, 240, 320, 240, {0, 0, 320, 240}},
        {400, 240, 320, 240, {40, 0, 320, 240}},
        {640, 360, 0, 0, {0, 0, 640, 360}},  // no size of its own: the whole window
        {1, 1, 1920, 1080, {0, 0, 1, 1}},    // never smaller than a pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictureArea(c.clientWidth, c.clientHeight, c.videoWidth, c.videoHeight), c.expected)
            << c.clientWidth << "x" << c.clientHeight << " for " << c.videoWidth << "x" << c.videoHeight;
}

TEST_F(VideoTest, FullScreenSavesTheFramedGeometryAndCoversTheScreen)
{
    playVideo();
    // Taken before the button is pressed; both the saved fields and the geometry after leaving
    // full screen are measured against it.
    const tk::Rect framed = geometry(*video);
    main->control("图形按钮3").click();
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::None);
    EXPECT_EQ(geometry(*video), (tk::Rect{0, 0, 1280, 800}));
    // Width first, then height: each resize refits the picture, its shape kept.
    EXPECT_EQ(sent(), (Commands{"put MCI window at 480 0 320 240", "put MCI window at 106 0 1067 800"}));
    const auto& s = state();
    EXPECT_EQ((tk::Rect{s.savedVideoLeft, s.savedVideoTop, s.savedVideoWidth, s.savedVideoHeight}), framed);
    EXPECT_EQ(watch().interval(), 200);
    EXPECT_EQ(s.lastMouseX, 500);
    EXPECT_EQ(s.lastMouseY, 400);

    // Pressed again, it keeps what the first press saved (not the screen size).
    tk::setMousePositionOverride(std::make_pair(20, 30));
    // The window already covers the screen, so this press must not save its geometry again, or the
    // normal size would be lost. It does refresh the remembered mouse position. No "put" comes
    // from it, as the list checked after leaving shows.
    main->control("图形按钮3").click();
    EXPECT_EQ((tk::Rect{s.savedVideoLeft, s.savedVideoTop, s.savedVideoWidth, s.savedVideoHeight}), framed);
    EXPECT_EQ(s.lastMouseX, 20);

    // Normal size: border back, height, left, top, width restored, watch stopped.
    main->control("图形按钮4").click();
    // The border comes back as Normal, not as the Framed that the form starts with.
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::Normal);
    EXPECT_EQ(geometry(*video), framed);
    // The height goes back first: at 1280 x 240 the picture sits at 480, and once the width is 320
    // again it sits at 0.
    EXPECT_EQ(sent(), (Commands{"put MCI window at 480 0 320 240", "put MCI window at 0 0 320 240"}));
    EXPECT_EQ(watch().interval(), 0);
}

// The video window's widget, for sending it the user's own events.
QWidget* videoWidget()
{
    // Finds the window only while it is shown; for a hidden one the result is null, so callers
    // check it before use.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QString::fromUtf8(kVideoWindow)) return top;
    return nullptr;
}

// Sends the double-click event alone, without the presses and releases that a real mouse adds.
// sendEvent() returns after the event is handled, so the caller can check the window at once.
void doubleClick(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(VideoTest, ADoubleClickEntersAndLeavesFullScreenAndEscapeLeavesIt)
{
    playVideo();
    const tk::Rect framed = geometry(*video);
    QWidget* w = videoWidget();
    ASSERT_NE(w, nullptr);
    // Border and size are checked together because they can change apart: pausing in full screen
    // gives the border back but leaves the size.
    auto fullScreenShown = [&] {
        return video->borderStyle() == tk::BorderStyle::None && geometry(*video) == tk::Rect{0, 0, 1280, 800};
    };
    auto framedShown = [&] { return video->borderStyle() == tk::BorderStyle::Normal && geometry(*video) == framed; };
    doubleClick(w);
    EXPECT_TRUE(fullScreenShown());
    doubleClick(w);
    EXPECT_TRUE(framedShown());

    doubleClick(w);
    ASSERT_TRUE(fullScreenShown());
    tk::bringToFront(*video);
    // The key is meant for the active window, and activation arrives through the event loop, so
    // the test waits for it before pressing Escape.
    ASSERT_TRUE(zelko::testing::pumpUntil([&] { return QApplication::activeWindow() == w; }, 2000));
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(framedShown());
    EXPECT_EQ(watch().interval(), 0);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(framedShown()) << "Escape outside full screen changes nothing";
}

TEST_F(VideoTest, InFullScreenThePointerHidesAfterThreeStillSecondsAndAnyMoveBringsItBack)
{
    playVideo();
    main->control("图形按钮3").click();  // the mouse rests at (500, 400)
    // The watch is called directly and no events are pumped in between, so the timer adds no ticks
    // of its own. Fourteen ticks of 200 ms make 2.8 s, and the pointer must still show; the
    // fifteenth completes the 3 s.
    for (int tick = 1; tick < 15; ++tick) {
        mouseWatch();
        ASSERT_FALSE(video->pointerHidden()) << "hidden after " << tick * 200 << " ms";
    }
    mouseWatch();
    EXPECT_TRUE(video->pointerHidden()) << "still shown after 3 s";
    // Minimised on purpose, so that the panel's return to Normal can be seen when the mouse moves
    // by a single pixel.
    main->setWindowState(tk::WindowState::Minimised);
    tk::setMousePositionOverride(std::make_pair(501, 400));
    mouseWatch();
    EXPECT_FALSE(video->pointerHidden());
    EXPECT_EQ(main->windowState(), tk::WindowState::Normal) << "the panel comes back with it";

    // Twenty ticks are more than the fifteen needed, so the pointer hides again after the move and
    // leaving full screen has something to undo.
    for (int tick = 0; tick < 20; ++tick) mouseWatch();
    ASSERT_TRUE(video->pointerHidden());
    // Framed, the pointer never hides.
    main->control("图形按钮4").click();
    EXPECT_FALSE(video->pointerHidden());
    videoActivated();
    // Maximised, the window may fill the screen as well, but it still has its border, and twenty
    // still ticks must not hide the pointer.
    video->setWindowState(tk::WindowState::Maximised);
    watch().setInterval(200);
    for (int tick = 0; tick < 20; ++tick) mouseWatch();
    EXPECT_FALSE(video->pointerHidden()) << "a maximised window is not full screen";
}

TEST_F(VideoTest, UntilTheFirstFrameTheWindowShowsTheLogoOnBlack)
{
    // Nothing draws into the window here, as before a video's first frame.
    for (const char* size : {"0 0 1280 720", "0 0 352 288"}) {
        // The reply the double gives for the video's rectangle: left, top, width, height. One
        // large and one small video show that the logo fits windows of different sizes.
        destination = size;
        open("/m/clip.mp4");
        QWidget* w = videoWidget();
        ASSERT_NE(w, nullptr) << size;
        const QImage face = w->grab().toImage();
        const int right = face.width() - 1, bottom = face.height() - 1;
        // The four corners and the middles of three edges must be pure black, so the logo may not
        // reach the window's border there.
        for (const QPoint& p : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom),
                                QPoint(right / 2, 0), QPoint(0, bottom / 2), QPoint(right / 2, bottom)})
            EXPECT_EQ(face.pixelColor(p), QColor(Qt::black)) << size << " at " << p.x() << "," << p.y();
        // Counts the pixels brighter than 40 of 255 in the middle third of the height and the
        // middle half of the width. More than 50 of them count as a logo, whatever it looks like.
        int lit = 0;
        for (int y = bottom / 3; y < bottom * 2 / 3; ++y)
            for (int x = right / 4; x < right * 3 / 4; ++x) lit += qGray(face.pixel(x, y)) > 40;
        EXPECT_GT(lit, 50) << size << ": no logo in the middle";
    }
}

TEST_F(VideoTest, FullScreenIsRefusedWhileNothingPlays)
{
    playVideo();
    main->control("图形按钮6").click();  // pause
    sent();
    const tk::Rect framed = geometry(*video);
    // Remembered rather than named, as the test only asks that the refused press changes nothing,
    // whichever border the pause left.
    const tk::BorderStyle border = video->borderStyle();
    main->control("图形按钮3").click();
    EXPECT_EQ(video->borderStyle(), border);
    EXPECT_EQ(geometry(*video), framed);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(watch().interval(), 0);
}

TEST_F(VideoTest, PauseGivesAFullScreenPictureItsBorderBackAndLeavesAFramedOneAlone)
{
    playVideo();
    main->control("图形按钮6").click();
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::Framed) << "reframing would restack it over the panel";
    // Playing has to resume first, since full screen is refused while paused.
    main->control("图形按钮5").click();
    main->control("图形按钮3").click();
    main->control("图形按钮6").click();
    // Pausing in full screen only puts the border back. The saved geometry is applied by the
    // normal size button, not here.
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::Normal);
    EXPECT_EQ((std::pair{video->width(), video->height()}), (std::pair{1280, 800})) << "its size stays";
}

// The button always sets the normal border and stops the watch, but moves the window only when
// full screen has saved a geometry. Opening a video fills in the saved width and height too, so
// those fields alone do not show that there is a geometry to go back to.
TEST_F(VideoTest, NormalSizeWithoutFullScreenAppliesNoSavedGeometry)
{
    // Before any file, and after a video sized the window: nothing was saved by full screen.
    const tk::Rect form = geometry(*video);
    main->control("图形按钮4").click();
    EXPECT_EQ(geometry(*video), form);
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::Normal);

    playVideo();
    const tk::Rect sized = geometry(*video);
    // Started by hand, so that the stop at the end is a change that can be seen.
    watch().setInterval(200);
    main->control("图形按钮4").click();
    EXPECT_EQ(geometry(*video), sized);
    EXPECT_GT(sized.width, 0);
    EXPECT_EQ(watch().interval(), 0);
}

TEST_F(VideoTest, AnyMoveOfTheMouseBringsTheControlsForward)
{
    playVideo();
    main->control("图形按钮3").click();  // remembers (500, 400)
    struct Case {
        int x, y;
        bool raises;
    } cases[] = {
        {500, 400, false}, {501, 400, true}, {500, 399, true}, {510, 410, true}, {489, 411, true}, {1279, 0, true},
    };
    for (const Case& c : cases) {
        // Each case starts again from (500, 400) with the panel minimised, so the cases do not
        // depend on each other. One pixel in either direction is enough to count as a move.
        state().lastMouseX = 500;
        state().lastMouseY = 400;
        main->setWindowState(tk::WindowState::Minimised);
        tk::setMousePositionOverride(std::make_pair(c.x, c.y));
        mouseWatch();
        const bool raised = main->windowState() == tk::WindowState::Normal;
        EXPECT_EQ(raised, c.raises) << c.x << "," << c.y;
        // A move is also remembered, so the next tick measures from the new place.
        EXPECT_EQ(state().lastMouseX, c.raises ? c.x : 500) << c.x << "," << c.y;
        EXPECT_EQ(state().lastMouseY, c.raises ? c.y : 400) << c.x << "," << c.y;
    }

    // Not playing: nothing, however far the mouse went; the timer keeps running.
    main->control("图形按钮6").click();
    main->setWindowState(tk::WindowState::Minimised);
    tk::setMousePositionOverride(std::make_pair(0, 0));
    mouseWatch();
    EXPECT_EQ(main->windowState(), tk::WindowState::Minimised);
    // 1279 is left from the last case. The mouse at (0, 0) was not even recorded, because the
    // watch does nothing while paused.
    EXPECT_EQ(state().lastMouseX, 1279);
    EXPECT_EQ(watch().interval(), 200);
}

TEST_F(VideoTest, TheWatchTimerTicksTheWatch)
{
    playVideo();
    main->control("图形按钮3").click();
    main->setWindowState(tk::WindowState::Minimised);
    tk::setMousePositionOverride(std::make_pair(600, 400));
    // Here the real timer must call the watch, unlike the tests that call it themselves. The loop
    // ends as soon as the panel is back and gives up after about two seconds.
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
    // Coming to the front activates the window, and that event, not a direct call, has to start
    // the watch.
    tk::bringToFront(*video);
    for (int waited = 0; waited < 1000 && watch().interval() == 0; waited += 20) zelko::testing::pumpEvents(20);
    EXPECT_EQ(watch().interval(), 200);
    // Only entering full screen records where the mouse is. Activation leaves the 0 of a fresh
    // state.
    EXPECT_EQ(state().lastMouseX, 0) << "the remembered position is not refreshed";
}

// Closing is a pause that also hides the window. Unlike the pause button it leaves a full-screen
// window without its border, so that play can show it again just as it was.
TEST_F(VideoTest, ClosingTheVideoWindowHidesItAndPauses)
{
    playVideo();
    main->control("图形按钮3").click();
    sent();
    // Gives the stop command a known result, which the check of lastMciResult below expects.
    media->rules.push_back({"stop MCI", 0, ""});
    video->requestClose();
    EXPECT_FALSE(video->destroyed());
    EXPECT_FALSE(video->visible());
    EXPECT_EQ(sent(), Commands{"stop MCI"});
    EXPECT_EQ(state().lastMciResult, 0);
    EXPECT_EQ(status(), "暂停状态");
    EXPECT_EQ(state().playing, Playing::No);
    EXPECT_EQ(main->control("时钟1").interval(), 0);
    EXPECT_EQ(watch().interval(), 200) << "the watch idles instead";

    // Play shows it again, still screen-sized and borderless.
    main->control("图形按钮5").click();
    EXPECT_TRUE(video->visible());
    EXPECT_EQ(geometry(*video), (tk::Rect{0, 0, 1280, 800}));
    EXPECT_EQ(video->borderStyle(), tk::BorderStyle::None);
    EXPECT_EQ(status(), "正在播放文件");
}

// A sound file has no picture, so its window stays hidden. Full screen and normal size still
// change that window and the watch, but neither may show it.
TEST_F(VideoTest, FullScreenOnASoundFileResizesTheHiddenWindow)
{
    destination = "";  // no picture
    open("/m/song.mp3");
    ASSERT_EQ(state().playing, Playing::Yes);
    ASSERT_FALSE(video->visible());
    main->control("图形按钮3").click();
    EXPECT_FALSE(video->visible());
    EXPECT_EQ(geometry(*video), (tk::Rect{0, 0, 1280, 800}));
    EXPECT_EQ(watch().interval(), 200);
    main->control("图形按钮4").click();
    EXPECT_FALSE(video->visible());
    EXPECT_EQ(watch().interval(), 0);
}

// Rectangles that only share an edge do not overlap: with one ending at 530 and the other starting
// there, 530 < 530 is false.
bool overlaps(const tk::Rect& a, const tk::Rect& b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Edges may coincide, so a window of exactly the area's size counts as inside.
bool inside(const tk::Rect& r, const tk::Rect& area)
{
    return r.left >= area.left && r.top >= area.top && r.left + r.width <= area.left + area.width &&
           r.top + r.height <= area.top + area.height;
}

// The window as the screen sees it: its own area and the frame around it.
tk::Rect outer(const tk::Window& w)
{
    // left() and top() already belong to the frame's corner, while width() and height() leave the
    // frame out. So the margins are added to the size and the corner is not shifted.
    const auto m = w.frameMargins();
    return {w.left(), w.top(), w.width() + m.left + m.right, w.height() + m.top + m.bottom};
}

TEST_F(VideoTest, ANewVideoFitsBesideOrAboveThePanelAndNeverCoversIt)
{
    playVideo();  // the window has been framed once: its frame counts from here on
    struct Case {
        int width, height;
        tk::Rect area;
        tk::Rect panel;
        // Whether the video must come out smaller than its own size. Those that need no scaling
        // are checked for their exact size instead.
        bool scaled;
    } cases[] = {
        {320, 240, {0, 0, 1280, 800}, {100, 100, 422, 120}, false},
        {1280, 720, {0, 0, 1280, 800}, {100, 100, 422, 120}, true},
        {1280, 720, {0, 28, 1280, 700}, {100, 100, 422, 120}, true},  // a panel of the desktop at the top
        {1920, 1080, {0, 0, 1280, 800}, {100, 100, 422, 120}, true},
        {1920, 1080, {0, 0, 1280, 800}, {429, 340, 422, 120}, true},
        {1920, 1080, {0, 0, 1280, 800}, {858, 680, 422, 120}, true},
        {400, 3000, {0, 0, 1280, 800}, {100, 100, 422, 120}, true},
        {1000, 600, {0, 0, 1280, 800}, {100, 300, 422, 120}, true},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " beside " +
                                 std::to_string(c.panel.left) + "," + std::to_string(c.panel.top);
        tk::setScreenAvailableAreaOverride(c.area);
        main->setLeft(c.panel.left);
        main->setTop(c.panel.top);
        // Without this the place left by the previous case could count as the user's own and be
        // kept, instead of being worked out from the panel.
        state().videoPlace = {};  // a window the user has not touched
        destination = "0 0 " + std::to_string(c.width) + " " + std::to_string(c.height);
        open("/m/clip.mp4");
        const tk::Rect r = geometry(*video);
        const tk::Rect frame = outer(*video);
        EXPECT_TRUE(inside(frame, c.area))
            << name << " at " << r.left << "," << r.top << " " << frame.width << "x" << frame.height;
        EXPECT_FALSE(overlaps(frame, geometry(*main)))
            << name << " at " << r.left << "," << r.top << " " << frame.width << "x" << frame.height;
        // Compares the shapes by cross-multiplying, which avoids fractions. Rounding a side to
        // whole pixels shifts the products a little: 750 x 422 for 1920 x 1080 gives 810000
        // against 810240, a difference of 240 where 1920 is allowed.
        EXPECT_LE(std::abs(r.width * c.height - r.height * c.width), std::max(c.width, c.height)) << name << ": aspect";
        if (!c.scaled)
            EXPECT_EQ((std::pair{r.width, r.height}), (std::pair{c.width, c.height})) << name;
        else
            EXPECT_LT(r.width, c.width) << name;
        EXPECT_EQ(state().savedVideoWidth, r.width) << name << ": the saved size is the fitted one";
        EXPECT_EQ(state().savedVideoHeight, r.height) << name;
        EXPECT_TRUE(video->visible()) << name;
    }
}

TEST_F(VideoTest, AfterTheUserMovesTheWindowTheNextFileKeepsItsPlace)
{
    playVideo();
    video->setLeft(600);  // dragged by its title bar
    video->setTop(420);
    destination = "0 0 352 288";
    open("/m/next.mp4");
    // The corner stays where the user put it and only the size follows the new video; the panel's
    // position no longer matters.
    EXPECT_EQ(geometry(*video), (tk::Rect{600, 420, 352, 288}));
    destination = "0 0 320 240";
    open("/m/third.mp4");
    EXPECT_EQ(geometry(*video), (tk::Rect{600, 420, 320, 240})) << "kept from then on";

    // Still never off the screen: a larger video is moved back inside.
    destination = "0 0 1000 600";
    open("/m/big.mp4");
    // At (600, 420) a video of 1000 x 600 would reach to 1600 and 1020, beyond the 1280 x 800
    // screen. Staying on the screen goes before keeping the place.
    EXPECT_TRUE(inside(outer(*video), tk::Rect{0, 0, 1280, 800}));
}

TEST_F(VideoTest, AVideoWithoutASizeLeavesTheWindowAsItIs)
{
    playVideo();
    const tk::Rect before = geometry(*video);
    // No size, a negative width and a height that is not a number: in each case the window and the
    // saved width stay as the last good video left them.
    for (const char* reply : {"0 0 0 0", "0 0 -5 240", "0 0 320 x"}) {
        destination = reply;
        open("/m/odd.mp4");
        EXPECT_EQ(geometry(*video), before) << reply;
        EXPECT_EQ(state().savedVideoWidth, before.width) << reply;
    }
}

TEST(VideoPlacement, AtItsSizeAboveThePanelElseBesideItElseScaledIntoTheLargestRoom)
{
    const tk::Rect screen{0, 0, 1280, 800};
    const tk::Window::Margins none{}, frame{1, 19, 1, 1};
    // The video keeps 8 pixels from the panel. Above it, the left edge is 400 + (422 - 320) / 2 =
    // 451 and the top 500 - 8 - 240 = 252; on the right, it starts at 100 + 422 + 8 = 530. The
    // room below is not used: for 1280 x 741 it would allow a picture 988 wide, yet the answer is
    // the 750 on the right.
    struct Case {
        tk::Rect panel;
        int width, height;
        // The frame takes its share of the room before scaling: two pixels at the sides turn 750
        // into 748, and the height follows as 421.
        tk::Window::Margins margins;
        tk::Rect expected;  // the frame's left and top, the video's own width and height
    } cases[] = {
        {{400, 500, 422, 120}, 320, 240, none, {451, 252, 320, 240}},     // above, centred
        {{100, 100, 422, 120}, 320, 240, none, {530, 100, 320, 240}},     // no room above: to the right
        {{850, 100, 422, 120}, 320, 240, none, {522, 100, 320, 240}},     // nor on the right: to the left
        {{100, 150, 422, 120}, 320, 700, none, {530, 100, 320, 700}},     // beside, kept above the screen's bottom
        {{100, 100, 422, 120}, 1280, 741, none, {530, 100, 750, 434}},    // too large for any room: the largest
        {{100, 100, 422, 120}, 1920, 1080, none, {530, 100, 750, 422}},   // to the right, scaled
        {{429, 340, 422, 120}, 1920, 1080, none, {345, 0, 590, 332}},     // above, scaled
        {{100, 100, 422, 120}, 1920, 1080, frame, {530, 100, 748, 421}},  // the frame fits in the room too
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeVideo(c.panel, c.width, c.height, c.margins, screen), c.expected)
            << c.panel.left << "," << c.panel.top << " " << c.width << "x" << c.height;
}

}  // namespace
