// The player's windows on a real X server under a window manager: full screen
// and back, the mouse watch raising the controls, the window manager's close
// on the video window, and the tray icon's menu. Run by tests/smoke/desktop.sh,
// which skips it without a display or a window manager.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <sstream>

#include <gtest/gtest.h>

#include "player/forms.h"
#include "tests/player/engine_fixture.h"

using namespace zelvora;
namespace fs = std::filesystem;
using zelko::testing::pumpEvents;

namespace {

// Plays real clips in real windows and checks the result from outside: xdotool and wmctrl act as
// the user and the window manager, while xwininfo, xprop and screen grabs tell what is really on
// the display. The shell helpers turn the tools' text into rectangles, stacking order and
// yes-or-no answers. Because the window manager acts in its own time, nearly every check polls
// through waitFor, which keeps the player's events running meanwhile. The fixture encodes its
// clips once for the whole suite, and the expected coordinates assume a screen of 1280 x 800.
std::string run(const std::string& command)
{
    std::string out;
    // If the command cannot be started the result is simply empty, which the helpers below read as
    // not found or not shown.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Keeps the player's events flowing while waiting for `done`, up to `ms`.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    return zelko::testing::pumpUntil(done, ms);
}

// The X tools take window ids in this form, both after -id and as the window argument of wmctrl
// -i.
std::string hex(std::uintptr_t id)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(id));
    return buf;
}

// The client area of a window as the X server has it: x, y, width, height.
tk::Rect onScreen(std::uintptr_t id)
{
    const std::string info = run("xwininfo -id " + hex(id) + " 2>/dev/null");
    // Reads the number that follows a label in the tool's text. A label that is missing, as when
    // the window no longer exists, gives -1, so the rectangle matches no real one and a waiting
    // caller goes on polling.
    auto field = [&](const char* name) {
        const auto at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
    };
    return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")};
}

bool mapped(std::uintptr_t id)
{
    // A window is viewable only when it and all its ancestors are mapped, so a client inside a
    // frame that has been unmapped counts as not shown.
    return run("xwininfo -id " + hex(id) + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

std::string frameExtents(std::uintptr_t id)
{
    // Hands back the raw line, whose four numbers are the left, right, top and bottom borders.
    // Callers look for four zeros, which stand for a window without a frame.
    return run("xprop -id " + hex(id) + " _NET_FRAME_EXTENTS 2>/dev/null");
}

// Windows the window manager stacks, bottom first.
std::vector<std::uintptr_t> stacking()
{
    std::vector<std::uintptr_t> out;
    // The ids come separated by commas, so a word may read "0x1a00007,"; the conversion to a
    // number stops at the comma, and words that are not ids are passed over.
    std::istringstream in(run("xprop -root _NET_CLIENT_LIST_STACKING"));
    std::string word;
    while (in >> word)
        if (word.rfind("0x", 0) == 0) out.push_back(std::stoul(word, nullptr, 16));
    return out;
}

bool above(std::uintptr_t upper, std::uintptr_t lower)
{
    const auto order = stacking();
    const auto u = std::find(order.begin(), order.end(), upper);
    const auto l = std::find(order.begin(), order.end(), lower);
    // The list runs from bottom to top, so the later entry is the higher window. If either one is
    // not listed the answer is false, which means that a false result does not prove the opposite
    // order.
    return u != order.end() && l != order.end() && u > l;
}

bool green(const QColor& c)
{
    // The bounds are loose because video coding and the conversion back to RGB shift the colour a
    // little.
    return c.green() > 180 && c.red() < 80 && c.blue() < 80;
}

// Waits for the screen to show the green picture at every one of `picture`
// and black at every one of `bars`; says what it saw when it never does.
bool waitForPicture(std::span<const QPoint> picture, std::span<const QPoint> bars)
{
    // Kept outside the lambda so that the report below describes the last grab the wait looked at,
    // not a newer screen.
    QImage shot;
    const bool seen = waitFor([&] {
        // Grabs the whole screen rather than the window, so anything lying over the picture shows
        // up as a wrong pixel.
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        for (const QPoint& p : picture)
            if (!green(shot.pixelColor(p))) return false;
        for (const QPoint& p : bars)
            if (shot.pixelColor(p) != QColor(Qt::black)) return false;
        return true;
    });
    // Only after the wait has run out is each wrong point reported, with its colour; a mismatch
    // during polling is normal while the window is still being redrawn.
    if (!seen) {
        for (const QPoint& p : picture)
            if (!green(shot.pixelColor(p)))
                ADD_FAILURE() << "picture at " << p.x() << "," << p.y() << " is "
                              << shot.pixelColor(p).name().toStdString();
        for (const QPoint& p : bars)
            if (shot.pixelColor(p) != QColor(Qt::black))
                ADD_FAILURE() << "bar at " << p.x() << "," << p.y() << " is "
                              << shot.pixelColor(p).name().toStdString();
    }
    return seen;
}

class PlayerOnDesktop : public zelvora::testing::RealEnginePlayer {
protected:
    // Runs once for the suite, since encoding the clips is slow work that need not be repeated for
    // every test.
    static void SetUpTestSuite()
    {
        // The process id in the name keeps two runs at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("zelvora-desktop-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // A plain green picture: any pixel that is not green is not the video.
        clip = makeClip("green.mp4", 320, 240, 1500);
        hd = makeClip("hd.mp4", 1280, 720, 250);
        fullHd = makeClip("fullhd.mp4", 1920, 1080, 100);
        small = makeClip("small.mp4", 352, 288, 250);
    }
    static std::string makeClip(const char* name, int width, int height, int frames)
    {
        const std::string path = (dir / name).string();
        const std::string make = "gst-launch-1.0 -q videotestsrc num-buffers=" + std::to_string(frames) +
                                 " pattern=green ! video/x-raw,format=I420,width=" + std::to_string(width) +
                                 ",height=" + std::to_string(height) + ",framerate=25/1 ! openh264enc ! h264parse ! "
                                 "mp4mux ! filesink location='" + path + "' 2>/dev/null";
        // An EXPECT, because the ASSERT macros can only be used in functions that return nothing.
        // The whole command is printed, so that it can be tried by hand.
        EXPECT_EQ(std::system(make.c_str()), 0) << make;
        return path;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override
    {
        RealEnginePlayer::SetUp();
        // The window manager maps the panel some time after startPlayer has returned; clicks and
        // geometry mean nothing before that.
        ASSERT_TRUE(waitFor([&] { return mapped(main->handle()); }));
    }

    void playClip(const std::string& file = clip)
    {
        open(file);
        // A failing ASSERT leaves only this helper, not the test that called it; the test body
        // goes on.
        ASSERT_EQ(state().playing, Playing::Yes);
        // Being mapped is not enough: the frame comes from the window manager, and a position read
        // before it is there could still change.
        ASSERT_TRUE(waitFor([&] { return mapped(video->handle()) && frameExtents(video->handle()).find("= 0, 0, 0, 0") ==
                                                                           std::string::npos; }))
            << "the video window was never framed";
    }

    // Static, because the suite's set-up fills them before any test object exists, and because
    // playClip uses one as its default argument.
    static inline fs::path dir;
    static inline std::string clip, hd, fullHd, small;
};

TEST_F(PlayerOnDesktop, FullScreenCoversTheScreenTheWatchRaisesThePanelNormalSizeRestores)
{
    playClip();
    // Kept as the place that leaving full screen has to restore exactly.
    const tk::Rect framed = onScreen(video->handle());
    EXPECT_EQ(framed.width, 320);
    EXPECT_EQ(framed.height, 240);

    // Puts the pointer at a known spot and waits until the player sees it there, so that the move
    // to 645 further down is the first one after full screen begins.
    run("xdotool mousemove 640 400");
    ASSERT_TRUE(waitFor([] { return tk::mouseX() == 640; }));
    main->control("图形按钮3").click();
    ASSERT_TRUE(waitFor([&] { return onScreen(video->handle()) == tk::Rect{0, 0, 1280, 800}; }))
        << "at " << onScreen(video->handle()).left << "," << onScreen(video->handle()).top;
    EXPECT_NE(frameExtents(video->handle()).find("= 0, 0, 0, 0"), std::string::npos) << "no border in full screen";
    EXPECT_TRUE(waitFor([&] { return above(video->handle(), main->handle()); }));

    // The 4:3 picture keeps its shape: 1067 x 800 in the middle, black bars
    // left and right (the tray host keeps the bottom-right corner).
    const QPoint picture[] = {{110, 2}, {1169, 2}, {110, 797}, {640, 400}};
    const QPoint bars[] = {{0, 0}, {100, 400}, {1180, 10}, {1279, 400}, {3, 799}};
    EXPECT_TRUE(waitForPicture(picture, bars));

    // Any move brings the panel forward; three seconds at rest put it behind the picture again.
    run("xdotool mousemove 645 405");
    EXPECT_TRUE(waitFor([&] { return above(main->handle(), video->handle()); }, 3000))
        << "the main window did not come above the video";
    EXPECT_EQ(state().lastMouseX, 645);
    // Five seconds leave room for the three at rest and for the window manager to restack the
    // windows.
    EXPECT_TRUE(waitFor([&] { return above(video->handle(), main->handle()); }, 5000))
        << "the panel stayed over the picture with the mouse at rest";
    // The pointer goes away together with the panel, and the next move brings both back.
    EXPECT_TRUE(video->pointerHidden());
    run("xdotool mousemove 650 410");
    EXPECT_TRUE(waitFor([&] { return above(main->handle(), video->handle()); }, 3000));
    EXPECT_FALSE(video->pointerHidden());

    main->control("图形按钮4").click();
    EXPECT_TRUE(waitFor([&] { return onScreen(video->handle()) == framed; }))
        << "back at " << onScreen(video->handle()).left << "," << onScreen(video->handle()).top << " "
        << onScreen(video->handle()).width << "x" << onScreen(video->handle()).height;
    EXPECT_TRUE(waitFor([&] { return frameExtents(video->handle()).find("= 0, 0, 0, 0") == std::string::npos; }))
        << "the border did not come back";
    // An interval of 0 means that the mouse watch has stopped; left running, it would go on
    // restacking the windows at normal size.
    EXPECT_EQ(main->control("检测鼠标时钟").interval(), 0);

    // Paused and made larger by the user: the still picture fills the new
    // size as far as its shape allows (667 x 500), no stale strips.
    main->control("图形按钮6").click();
    run("xdotool windowsize " + hex(video->handle()) + " 700 500");
    ASSERT_TRUE(waitFor([&] { return onScreen(video->handle()).width == 700; }));
    // Read afresh after the resize. The picture is limited by the height: 500 x 4 / 3 = 667 wide,
    // with about 16 pixels over on each side, so 18 and 680 fall inside and 4 and 695 on the bars.
    const tk::Rect r = onScreen(video->handle());
    const QPoint inside[] = {{r.left + 18, r.top + 1}, {r.left + 680, r.top + 1}, {r.left + 18, r.top + 498},
                             {r.left + 680, r.top + 498}};
    const QPoint sides[] = {{r.left + 4, r.top + 250}, {r.left + 695, r.top + 250}};
    const bool filled = waitForPicture(inside, sides);
    // Saves the screen as it stands after the failed wait, since a few pixel colours say little
    // about what went wrong.
    if (!filled) QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("/tmp/zelvora-stale-strips.png"));
    EXPECT_TRUE(filled) << "the picture did not follow the window to 700x500; see /tmp/zelvora-stale-strips.png";
}

// One resize after another while paused: the still picture fills each new
// size (4:3, centred), not the last one's area. The points keep clear of the
// top-left corner, where the panel stands over the video window.
TEST_F(PlayerOnDesktop, APausedPictureFollowsEveryResize)
{
    playClip();
    main->control("图形按钮6").click();
    // Larger and smaller sizes take turns, and some are limited by the height, others by the
    // width, so a picture left at its former size will not fit the next one.
    const QSize sizes[] = {{700, 500}, {500, 400}, {800, 560}, {420, 330},
                           {720, 520}, {560, 440}, {660, 480}, {640, 480}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        run("xdotool windowsize " + hex(video->handle()) + " " + std::to_string(size.width()) + " " +
            std::to_string(size.height()));
        ASSERT_TRUE(waitFor([&] {
            const tk::Rect r = onScreen(video->handle());
            return r.width == size.width() && r.height == size.height();
        }));
        const tk::Rect r = onScreen(video->handle());
        // Whichever side is tighter sets the size. For 500 x 400 the width does: w = min(500, 533)
        // = 500 and h = 375, which leaves a strip of 12 pixels above. The points lie 3 or 4 pixels
        // inside, enough to absorb the rounding of these whole-number divisions.
        const int w = std::min(r.width, r.height * 4 / 3), h = w * 3 / 4;
        const int left = r.left + (r.width - w) / 2, top = r.top + (r.height - h) / 2;
        const QPoint inside[] = {
            {left + w / 2, top + 3}, {left + w - 4, top + 3}, {left + 3, top + h - 4}, {left + w - 4, top + h - 4}};
        EXPECT_TRUE(waitForPicture(inside, {}));
    }
}

// The window with the frame the window manager drew around it.
tk::Rect framedOnScreen(std::uintptr_t id)
{
    const tk::Rect client = onScreen(id);
    // The borders stay 0 if the property has no value, and the result is then just the client
    // area.
    int l = 0, r = 0, t = 0, b = 0;
    const std::string extents = frameExtents(id);
    const auto at = extents.find("= ");
    // The property lists left, right, top, bottom, hence the order l, r, t, b. With borders 1, 1,
    // 20, 4, a client of 320 x 240 at 100, 100 becomes 322 x 264 at 99, 80.
    if (at != std::string::npos) std::sscanf(extents.c_str() + at + 2, "%d, %d, %d, %d", &l, &r, &t, &b);
    return {client.left - l, client.top - t, client.width + l + r, client.height + t + b};
}

bool overlaps(const tk::Rect& a, const tk::Rect& b)
{
    // The comparisons are strict, so rectangles that only share an edge do not overlap: a window
    // may stand directly beside the panel.
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

TEST_F(PlayerOnDesktop, AVideoWindowStaysOnTheScreenAndClearOfThePanel)
{
    // One clip is larger than the screen and the other exactly as wide, so neither can be shown at
    // its own size with a frame and still leave the panel free.
    for (const std::string& large : {fullHd, hd}) {
        playClip(large);  // the first video: its frame is not drawn yet when the window is sized
        ASSERT_TRUE(waitFor([&] { return mapped(video->handle()); }));
        // Gives the window manager time to draw the frame and the player time to react to it
        // before the final place is measured.
        pumpEvents(300);
        const tk::Rect r = framedOnScreen(video->handle());
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.left + r.width <= 1280 && r.top + r.height <= 800)
            << large << " at " << r.left << "," << r.top << " " << r.width << "x" << r.height;
        EXPECT_FALSE(overlaps(r, onScreen(main->handle())))
            << large << " at " << r.left << "," << r.top << " " << r.width << "x" << r.height << " covers the panel";
    }
    tk::Rect r;

    playClip(clip);
    // The window still has the size of the clip before at first, so the new width is awaited
    // before measuring.
    EXPECT_TRUE(waitFor([&] { return onScreen(video->handle()).width == 320; }));
    r = framedOnScreen(video->handle());
    EXPECT_FALSE(overlaps(r, onScreen(main->handle()))) << "320x240 at " << r.left << "," << r.top;

    // The user drags it elsewhere by its title bar; the next file keeps that place.
    const tk::Rect client = onScreen(video->handle());
    // Eight pixels above the client area, halfway across: a point on the title bar.
    const int grabX = client.left + client.width / 2, grabY = client.top - 8;
    // The drag goes in steps with pauses, so that the window manager sees the button held and the
    // pointer moving rather than one jump. In all it moves 90 to the right and 150 down.
    run("xdotool mousemove " + std::to_string(grabX) + " " + std::to_string(grabY) +
        " mousedown 1 sleep 0.2 "
        "mousemove " +
        std::to_string(grabX + 40) + " " + std::to_string(grabY + 60) + " sleep 0.2 mousemove " +
        std::to_string(grabX + 90) + " " + std::to_string(grabY + 150) + " sleep 0.2 mouseup 1");
    // The drag covers 150 pixels downwards; asking for more than 100 proves the move without
    // depending on the exact distance.
    ASSERT_TRUE(waitFor([&] { return framedOnScreen(video->handle()).top > r.top + 100; }))
        << "the window did not follow its title bar: at " << framedOnScreen(video->handle()).left << ","
        << framedOnScreen(video->handle()).top;
    pumpEvents(300);
    const tk::Rect moved = framedOnScreen(video->handle());
    // This clip has a different width, 352 instead of 320, which lets the wait below tell that the
    // new file has taken over the window.
    playClip(small);
    EXPECT_TRUE(waitFor([&] { return onScreen(video->handle()).width == 352; }));
    pumpEvents(300);
    const tk::Rect next = framedOnScreen(video->handle());
    // Only the corner is compared, because the size rightly changes with the clip.
    EXPECT_EQ(next.left, moved.left);
    EXPECT_EQ(next.top, moved.top);
}

TEST_F(PlayerOnDesktop, PlayPauseAndLeavingFullScreenLeaveThePanelOverTheVideo)
{
    playClip();
    // The user puts the video over the panel.
    const tk::Rect panel = onScreen(main->handle());
    // Places the video so that it covers part of the panel; stacking order matters to the user
    // only where the two windows overlap.
    run("xdotool windowmove " + hex(video->handle()) + " " + std::to_string(panel.left + 40) + " " +
        std::to_string(panel.top + 20));
    ASSERT_TRUE(waitFor([&] { return overlaps(framedOnScreen(video->handle()), panel); }));
    main->control("图形按钮6").click();
    main->control("图形按钮5").click();
    EXPECT_TRUE(waitFor([&] { return above(main->handle(), video->handle()); })) << "play put the video over the panel";
    // Looks again after a pause, because a raise of the video window that arrives late would undo
    // an order that was right at first.
    pumpEvents(300);
    EXPECT_TRUE(above(main->handle(), video->handle()));

    main->control("图形按钮3").click();
    ASSERT_TRUE(waitFor([&] { return above(video->handle(), main->handle()); })) << "full screen covers the panel";
    main->control("图形按钮4").click();
    EXPECT_TRUE(waitFor([&] { return above(main->handle(), video->handle()); }))
        << "leaving full screen put the video over the panel";
}

TEST_F(PlayerOnDesktop, ADoubleClickOnThePictureEntersFullScreenAndEscapeLeavesIt)
{
    playClip(hd);
    ASSERT_TRUE(waitFor([&] { return mapped(video->handle()); }));
    pumpEvents(300);
    // Taken after the wait above, so that it holds the settled place which Escape has to bring
    // back.
    const tk::Rect framed = onScreen(video->handle());
    const std::string middle =
        std::to_string(framed.left + framed.width / 2) + " " + std::to_string(framed.top + framed.height / 2);
    // Two clicks 80 ms apart, close enough to count as a double click, in the middle where the
    // picture is sure to be.
    run("xdotool mousemove " + middle + " click --repeat 2 --delay 80 1");
    ASSERT_TRUE(waitFor([&] {
        return onScreen(video->handle()) == tk::Rect{0, 0, 1280, 800};
    })) << "a double click on the picture did not go full screen";
    run("xdotool key Escape");
    EXPECT_TRUE(waitFor([&] { return onScreen(video->handle()) == framed; })) << "Escape did not leave full screen";
    EXPECT_EQ(main->control("检测鼠标时钟").interval(), 0);
}

TEST_F(PlayerOnDesktop, TheTrayTickSaysWhetherThePanelIsOnTheScreen)
{
    tk::Control& menu = main->control("托盘菜单");
    ASSERT_TRUE(menu.itemChecked(0));
    main->control("图形按钮9").click();  // minimise
    // The window manager takes a minimised window off the screen by unmapping it, which is what
    // mapped sees.
    ASSERT_TRUE(waitFor([&] { return !mapped(main->handle()); })) << "the window manager did not minimise it";
    // The tick follows the window's real state, and word of that reaches the player as an event,
    // so it may lag behind the unmapping.
    EXPECT_TRUE(waitFor([&] { return !menu.itemChecked(0); })) << "minimised, yet ticked";
    // One choice of the item brings it back, as its tick promised.
    menu.chooseItem(0);
    EXPECT_TRUE(waitFor([&] { return mapped(main->handle()); })) << "the panel did not come back";
    EXPECT_TRUE(waitFor([&] { return menu.itemChecked(0); }));
}

TEST_F(PlayerOnDesktop, MaximisingTheVideoWindowStartsTheWatch)
{
    playClip();
    // A video window of normal size runs no mouse watch, so one that is seen later must come from
    // the maximising.
    ASSERT_EQ(main->control("检测鼠标时钟").interval(), 0);
    // A click on the panel takes the focus; the video window is maximised, then clicked.
    auto isActive = [](const char* name) {
        // Asks Qt which window has the focus, so the answer changes only once the player itself
        // has received the activation.
        return QApplication::activeWindow() && QApplication::activeWindow()->objectName() == QString::fromUtf8(name);
    };
    run("xdotool mousemove 130 205 click 1");
    ASSERT_TRUE(waitFor([&] { return isActive(kMainWindow); })) << "the panel did not take the focus";
    run("wmctrl -i -r " + hex(video->handle()) + " -b add,maximized_vert,maximized_horz");
    ASSERT_TRUE(waitFor([&] { return video->windowState() == tk::WindowState::Maximised; }));
    // The window manager may activate it on the maximise, before or after its
    // state says so; so give the focus back to the panel, stop any watch, and
    // see that an activation finding it maximised starts the watch.
    run("wmctrl -i -a " + hex(main->handle()));
    ASSERT_TRUE(waitFor([&] { return isActive(kMainWindow); })) << "the panel did not take the focus back";
    // With the watch set to 0 by hand, an interval of 200 afterwards can only come from the
    // activation that follows.
    main->control("检测鼠标时钟").setInterval(0);
    run("wmctrl -i -a " + hex(video->handle()));
    EXPECT_TRUE(waitFor([&] { return main->control("检测鼠标时钟").interval() == 200; }))
        << "maximised and active, yet no mouse watch";
}

TEST_F(PlayerOnDesktop, TheWindowManagersCloseHidesTheVideoAndPausesIt)
{
    playClip();
    // Lets the clip run a little, so that its position is clearly past the start when it is
    // compared with 0 below.
    pumpEvents(600);
    // Asks the window manager to close the window, which sends the player a close request it is
    // free to answer by hiding.
    run("wmctrl -i -c " + hex(video->handle()));
    ASSERT_TRUE(waitFor([&] { return !mapped(video->handle()); })) << "the video window is still shown";
    EXPECT_FALSE(video->destroyed());
    EXPECT_EQ(main->control("标签5").caption(), "暂停状态");
    EXPECT_EQ(state().playing, Playing::No);

    char mode[128] = {};
    // Asks the engine directly instead of trusting the player's own label and state, both of which
    // could say paused while the device played on.
    EXPECT_EQ(platform::mciSendString("status MCI mode", mode, sizeof mode, 0), 0);
    EXPECT_STRNE(mode, "playing");
    char before[128] = {}, after[128] = {};
    platform::mciSendString("status MCI position", before, sizeof before, 0);
    // Half a second is about 12 frames at 25 a second, so a device still running would give a
    // different second reading.
    pumpEvents(500);
    platform::mciSendString("status MCI position", after, sizeof after, 0);
    EXPECT_STREQ(before, after) << "the device went on playing";
    // A position above 0 shows that closing the window neither rewound the file nor closed it.
    EXPECT_GT(std::atoi(before), 0) << "the device kept its place";

    main->control("图形按钮5").click();  // play resumes and shows the window again
    EXPECT_TRUE(waitFor([&] { return mapped(video->handle()); }));
    EXPECT_EQ(main->control("标签5").caption(), "正在播放文件");
}

TEST_F(PlayerOnDesktop, AClickOnTheTrayIconOpensTheMenuAndMainWindowHidesThePanel)
{
    // Only this test needs a tray host, so it is skipped without one while the others still run.
    if (run("pgrep -x trayer").empty()) GTEST_SKIP() << "no tray host";
    // The icon sits in the tray host once the host has taken it in.
    const std::string name = "\"" + QCoreApplication::applicationName().toStdString() + "\"";
    int x = -1, y = -1;
    ASSERT_TRUE(waitFor([&] {
        // The tree is read again on each try, because the icon appears in it only after the tray
        // host has taken it in.
        std::istringstream tree(run("xwininfo -root -tree"));
        std::string line;
        // The player's other windows may carry the same name, so lines count only from the tray
        // host's panel onwards.
        bool inPanel = false;
        while (std::getline(tree, line)) {
            if (line.find("\"panel\"") != std::string::npos) inPanel = true;
            if (inPanel && line.find(name + ": (" + name) != std::string::npos) {
                int w, h, rx, ry, ax, ay;
                // Skips the bracket and two blanks that end the name part. Then come the size, the
                // position within the parent and, last, the position on the screen; only the last
                // pair is of use for moving the pointer.
                const auto at = line.find(")  ");
                if (std::sscanf(line.c_str() + at + 3, "%dx%d+%d+%d  +%d+%d", &w, &h, &rx, &ry, &ax, &ay) == 6) {
                    x = ax + w / 2;
                    y = ay + h / 2;
                    return true;
                }
            }
        }
        return false;
    })) << "no tray icon in the tray host";

    // An open popup menu is a top-level widget of its own, so it is searched for there and not
    // under the main window.
    auto shownMenu = [] () -> QMenu* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible()) return m;
        return nullptr;
    };
    run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    ASSERT_TRUE(waitFor([&] { return shownMenu() != nullptr; })) << "no menu after a click on the icon";
    QMenu* menu = shownMenu();
    // A box reaching 300 pixels to each side of the icon: the menu opens beside the click, not at
    // an exact spot.
    const QRect near(x - 300, y - 300, 600, 600);
    EXPECT_TRUE(near.intersects(menu->geometry())) << "the menu opened away from the icon";

    // Qt calls the menu visible before the X server has mapped it, and a click sent too soon would
    // land on whatever lies beneath.
    ASSERT_TRUE(waitFor([&] { return mapped(menu->winId()); }));
    // The item's rectangle is given in the menu's own coordinates, while xdotool needs those of
    // the screen.
    const QPoint item = menu->mapToGlobal(menu->actionGeometry(menu->actions().at(0)).center());
    run("xdotool mousemove " + std::to_string(item.x()) + " " + std::to_string(item.y()) + " click 1");
    EXPECT_TRUE(waitFor([&] { return !mapped(main->handle()); })) << "主窗口 did not hide the main window";
    EXPECT_FALSE(main->control("托盘菜单").itemChecked(0));
    // The panel is only hidden, so the tray menu can still bring it back.
    EXPECT_FALSE(main->destroyed());
}

}  // namespace
