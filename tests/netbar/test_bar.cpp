// The bar's own behaviour: placement, the edge logic, its buttons, its look.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "netbar/edge.h"
#include "netbar/forms.h"
#include "netbar/shell.h"
#include "platform/companions.h"
#include "tests/netbar/fixture.h"
#include "tests/support/form_layout.h"

namespace nimbrel::testing {
namespace {

// Finds the Qt widget behind the bar by its object name. Null when no visible top-level widget has
// that name, so callers assert before using it.
QWidget* barWidget()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QString::fromUtf8(kBarWindow) && w->isVisible()) return w;
    return nullptr;
}

TEST_F(BarTest, PlacedAt185AtTheTopWhateverTheScreen)
{
    // The place does not follow the screen's width: at 800 the bar reaches from 185 to 870, 70
    // pixels past the right edge, and is still not moved.
    for (int screen : {800, 1280, 1920}) {
        SCOPED_TRACE(screen);
        tk::Window& b = start(screen);
        EXPECT_EQ(b.left(), 185);
        EXPECT_EQ(b.top(), 0);
        EXPECT_EQ(b.width(), 685);
        EXPECT_EQ(b.height(), 93);
        EXPECT_EQ(b.title(), "ZelkoNimbrelXP版");
        // The placement moved it, and so armed the edge timer.
        EXPECT_EQ(b.control("时钟1").interval(), 200);
        // Each pass needs a bar of its own. The last one stays destroyed, which TearDown checks
        // for.
        tk::destroyWindow(bar);
    }
}

// One call of edgeTick: the bar starts at left and top, the mouse is at mouseX and mouseY, and the
// bar must end at topAfter with its left unchanged.
struct EdgeCase {
    const char* what;
    int screen, left, top, mouseX, mouseY;
    int topAfter;
};

// L = 185 unless a case moves it; W = 685, H = 93, so L + W = 870, T + H = 93 when shown.
const EdgeCase kEdgeCases[] = {
    {"hidden, band row 0 at L+1", 1280, 185, -92, 186, 0, 0},
    {"hidden, band row 1 at L+1", 1280, 185, -92, 186, 1, 0},
    {"hidden, band row 2 at L+1", 1280, 185, -92, 186, 2, 0},
    {"hidden, band row 2 at L+W-1", 1280, 185, -92, 869, 2, 0},
    {"hidden, band row 0 at L+W-1", 1280, 185, -92, 869, 0, 0},
    {"hidden, band at column L", 1280, 185, -92, 185, 0, -92},
    {"hidden, band at column L+W", 1280, 185, -92, 870, 1, -92},
    {"hidden, row 3 over the bar", 1280, 185, -92, 500, 3, -92},
    {"hidden, band left of the bar", 1280, 185, -92, 100, 0, -92},
    {"hidden, band right of the bar", 1280, 185, -92, 1000, 0, -92},
    {"hidden, above the screen over the bar", 1280, 185, -92, 500, -5, 0},
    {"shown, mouse on column L+W", 1280, 185, 0, 870, 40, 0},
    {"shown, mouse on row T+H", 1280, 185, 0, 500, 93, 0},
    {"shown, mouse over the bar", 1280, 185, 0, 500, 40, 0},
    {"shown, mouse on column L", 1280, 185, 0, 185, 40, 0},
    {"shown, mouse at L-1", 1280, 185, 0, 184, 40, -92},
    {"shown, mouse at L+W+1", 1280, 185, 0, 871, 40, -92},
    {"shown, mouse at T+H+1", 1280, 185, 0, 500, 94, -92},
    {"shown, left at 0", 1280, 0, 0, 900, 600, 0},
    {"shown, left below 0", 1280, -10, 0, 900, 600, 0},
    {"shown, left at SW-W", 1280, 595, 0, 100, 600, 0},
    {"shown, left past SW-W", 1280, 600, 0, 100, 600, 0},
    {"shown, left just inside SW-W", 1280, 594, 0, 100, 600, -92},
    {"screen 870 wide never hides", 870, 185, 0, 10, 600, 0},
    {"screen 871 wide hides", 871, 185, 0, 10, 600, -92},
    {"away from the edge, mouse far", 1280, 185, 5, 900, 600, 5},
    {"away from the edge, mouse in the band", 1280, 185, 5, 500, 0, 5},
    {"part-way, mouse in the band over it", 1280, 185, -40, 500, 1, 0},
    {"part-way, mouse far", 1280, 185, -40, 900, 600, -92},
    {"part-way, mouse over its visible rows", 1280, 185, -40, 500, 30, -40},
    {"part-way at left 0, mouse far", 1280, 0, -40, 900, 600, -40},
    {"part-way at left 0, band over it", 1280, 0, -40, 10, 0, 0},
    {"part-way past SW-W, band over it", 1280, 700, -40, 800, 2, 0},
};

// Showing and hiding use different bounds. A hidden bar comes down for columns 186 to 869 in rows
// up to 2, without the columns at 185 and 870. A shown bar stays for columns 185 to 870 and rows
// to 93, both ends included, and goes up one pixel beyond.
TEST_F(BarTest, EdgeLogicFollowsTheMouseCaseByCase)
{
    tk::Window& b = start();
    // Hiding also needs the bar to lie strictly between the screen's sides. On a screen 870 wide,
    // 870 - 685 = 185 equals the bar's left, so it counts as touching the side and stays; at 871
    // the limit is 186 and it hides.
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.what);
        tk::setScreenSizeOverride(std::make_pair(c.screen, 800));
        // The mouse waits far off while the bar is put in place, so that nothing set off by the
        // placing sees the case's mouse position. The two asserts make sure the starting place
        // held before the tick is judged.
        mouseAt(2000, 2000);
        b.setLeft(c.left);
        b.setTop(c.top);
        ASSERT_EQ(b.left(), c.left);
        ASSERT_EQ(b.top(), c.top);
        mouseAt(c.mouseX, c.mouseY);
        edgeTick(b);
        EXPECT_EQ(b.top(), c.topAfter);
        EXPECT_EQ(b.left(), c.left);
    }
}

// A single edgeTick call runs the whole slide, since the full list of positions is compared
// straight after it. Each way has 92 steps: -1 to -92 going up, -91 to 0 coming down. The starting
// row is not in the list because only moves are recorded.
TEST_F(BarTest, ASlideMovesOnePixelPerStepWithAMovedEventEachAndStopsExactly)
{
    tk::Window& b = start();
    std::vector<int> tops;
    // The handler arms the timer itself. With the interval set to 0 below, the later 200 can only
    // follow from moves that reached this handler or the slide.
    b.onMoved([&] {
        tops.push_back(b.top());
        arm(b);
    });
    b.control("时钟1").setInterval(0);

    mouseAt(10, 600);
    edgeTick(b);
    std::vector<int> up;
    for (int t = -1; t >= -92; --t) up.push_back(t);
    EXPECT_EQ(tops, up);
    EXPECT_EQ(b.top(), -92);
    EXPECT_EQ(b.control("时钟1").interval(), 200);

    // Hidden and the mouse still away: nothing more moves.
    tops.clear();
    edgeTick(b);
    EXPECT_TRUE(tops.empty());

    mouseAt(500, 1);
    edgeTick(b);
    std::vector<int> down;
    for (int t = -91; t <= 0; ++t) down.push_back(t);
    EXPECT_EQ(tops, down);
    EXPECT_EQ(b.top(), 0);
}

// Nothing calls edgeTick here: the timer armed by the placement has to do it. Its interval is 200
// ms, so 3000 ms leave room for several ticks.
TEST_F(BarTest, TheTimerDrivesTheEdgeOnItsOwn)
{
    tk::Window& b = start();
    mouseAt(10, 600);
    EXPECT_TRUE(waitFor([&] { return b.top() == -92; }, 3000));
    mouseAt(500, 0);
    EXPECT_TRUE(waitFor([&] { return b.top() == 0; }, 3000));
}

TEST_F(BarTest, DraggedByItsBackgroundAndEveryMoveArmsTheTimer)
{
    tk::Window& b = start();
    QWidget* w = barWidget();
    ASSERT_NE(w, nullptr);
    // Cleared after the placement armed it, so that the 200 checked below must come from the drag.
    b.control("时钟1").setInterval(0);
    // Local coordinates are worked out at each send, because the bar has moved between the events
    // and the same global point then lies elsewhere in it.
    auto send = [w](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent e(type, w->mapFromGlobal(QPointF(global)), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // Left of the view, below its top rows: background.
    send(QEvent::MouseButtonPress, {190, 80}, Qt::LeftButton);
    send(QEvent::MouseMove, {240, 130}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {240, 130}, Qt::NoButton);
    // The mouse went 50 right and 50 down, so the bar goes from 185, 0 to 235, 50.
    EXPECT_EQ(b.left(), 235);
    EXPECT_EQ(b.top(), 50);
    EXPECT_EQ(b.control("时钟1").interval(), 200);
    // Away from the edge the ticks leave it where the user put it.
    mouseAt(10, 600);
    edgeTick(b);
    EXPECT_EQ(b.top(), 50);
}

// A later start of the bar brings this one back, wherever it went; the one
// bar stays where it docks.
TEST_F(BarTest, ALaterStartBringsTheBarBackFromMinimisedOrTheEdge)
{
    tk::Window& b = start();
    // Minimises the bar; showBar must undo this as well as the slide tested after it.
    b.control("图形按钮1").click();
    ASSERT_EQ(b.windowState(), tk::WindowState::Minimised);
    showBar();
    EXPECT_EQ(b.windowState(), tk::WindowState::Normal);
    EXPECT_TRUE(b.visible());

    edgeTick(b);  // the mouse is far away: it slides up to its last row
    ASSERT_EQ(b.top(), -92);
    showBar();
    EXPECT_EQ(b.top(), 0);
    EXPECT_EQ(b.left(), 185);
    // Still the same window: showBar brought back the existing bar and did not replace it.
    EXPECT_EQ(tk::findWindow(kBarWindow), &b);
}

TEST_F(BarTest, AMinimisedBarIsLeftAsItIs)
{
    tk::Window& b = start();
    int moves = 0;
    // Set after start, so that the placement is not counted.
    b.onMoved([&] { ++moves; });
    b.control("图形按钮1").click();
    ASSERT_EQ(b.windowState(), tk::WindowState::Minimised);
    // The first position would hide a shown bar, the second would show a hidden one. Since the top
    // is 0 from the beginning, the count of moves is what proves that neither tick slid it away
    // and back.
    for (auto [x, y] : {std::pair{10, 600}, std::pair{500, 0}}) {
        mouseAt(x, y);
        edgeTick(b);
        EXPECT_EQ(b.windowState(), tk::WindowState::Minimised);
        EXPECT_EQ(b.top(), 0);
    }
    EXPECT_EQ(moves, 0);
}

TEST_F(BarTest, CloseDestroysTheBarAndEndsTheLoop)
{
    tk::Window& b = start();
    // The click has to come from inside the loop, because run blocks until the bar is gone; it is
    // therefore scheduled before the call.
    QTimer::singleShot(100, [&b] { b.control("图形按钮2").click(); });
    EXPECT_EQ(zelko::testing::testApp().run(&b), 0);
    EXPECT_TRUE(b.destroyed());
    EXPECT_EQ(tk::findWindow(kBarWindow), nullptr);
}

TEST_F(BarTest, TheMp3ButtonRunsTheMp3PlayerOnEveryClick)
{
    tk::Window& b = start();
    // Two clicks must give two command lines: a player already started does not hold back the
    // second start.
    b.control("图形按钮3").click();
    b.control("图形按钮3").click();
    EXPECT_EQ(launcher->commandLines, (std::vector<std::string>{"Quorrin.exe", "Quorrin.exe"}));
    EXPECT_FALSE(b.destroyed());
}

TEST_F(BarTest, AMissingMp3PlayerIsSaidAndChangesNothingElse)
{
    const zelko::testing::ScopedEnvironment nowhere({{"PATH", "/nonexistent-zelko"},
                                                     {"XDG_CONFIG_DIRS", "/nonexistent-zelko"},
                                                     {"XDG_DATA_HOME", "/nonexistent-zelko"},
                                                     {"XDG_DATA_DIRS", "/nonexistent-zelko"}});
    // Takes out the recording launcher that SetUp installed, which would accept any command. With
    // the search paths above leading nowhere, the start then fails and the message is shown.
    platform::setProgramLauncher(nullptr);
    tk::Window& b = start();
    b.control("图形按钮3").click();
    EXPECT_EQ(dialogs->messages,
              (std::vector<zelko::testing::ShownMessage>{{platform::kNoMp3PlayerMessage, tk::MbInfoOk, "Quorrin"}}));
    EXPECT_FALSE(b.destroyed());
    EXPECT_EQ(b.top(), 0);
}

TEST_F(BarTest, ItsOutlineFollowsThePicturesRoundedCornersAndItStaysOnTop)
{
    start();
    QWidget* w = barWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    const QRegion mask = w->mask();
    // The picture has rows 0 to 91 but the bar is 93 high, so row 92 lies below the picture. The
    // outline must include that row in the middle while leaving it out at the corners, which are
    // therefore tested on both rows.
    for (QPoint corner : {QPoint(0, 0), QPoint(684, 0), QPoint(0, 91), QPoint(684, 91), QPoint(0, 92), QPoint(684, 92)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    for (QPoint inside : {QPoint(342, 46), QPoint(8, 0), QPoint(0, 8), QPoint(342, 92), QPoint(670, 92)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
}

TEST_F(BarTest, ItsArtworkHasTheDeclaredSizesAndFormats)
{
    start();
    const QImage skin(QString::fromStdString(tk::assetPath("nimbrel/skin.png")));
    EXPECT_EQ(skin.size(), QSize(686, 92));
    EXPECT_EQ(skin.pixel(0, 0), qRgb(255, 255, 255));

    QImageReader icon(QString::fromStdString(tk::assetPath("nimbrel/icon.ico")));
    std::vector<int> sizes;
    // The sizes are collected in the order the file stores them, so the comparison below checks
    // the order too, largest first.
    for (int i = 0; i < icon.imageCount(); ++i) {
        icon.jumpToImage(i);
        const QImage img = icon.read();
        EXPECT_EQ(img.depth(), 32);
        EXPECT_EQ(img.width(), img.height());
        sizes.push_back(img.width());
    }
    EXPECT_EQ(sizes, (std::vector<int>{72, 64, 48, 32, 16}));
    QWidget* w = barWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowIcon().availableSizes().size(), 5);

    // Picture and button sizes differ: the close picture is 26 wide on a button of 23, and the mp3
    // picture 19 high on a button of 18, as the layout test shows.
    for (auto [file, size] : {std::pair{"minimise", QSize(23, 19)}, std::pair{"close", QSize(26, 19)},
                              std::pair{"mp3", QSize(90, 19)}})
        for (const char* state : {"normal", "hover", "pressed"})
            EXPECT_EQ(QImage(QString::fromStdString(tk::assetPath(std::string("nimbrel/") + file + "_" + state + ".png"))).size(),
                      size) << file << " " << state;

    QFile wav(QString::fromStdString(tk::assetPath("nimbrel/startup.wav")));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // The fixed offsets read below need a header of 44 bytes; stopping here keeps them inside the
    // array.
    ASSERT_GE(bytes.size(), 44);
    // WAVE numbers are little-endian. The cast to quint8 keeps bytes from 0x80 up from turning
    // negative and spoiling the upper bits. The rate 22050 is 0x5622, stored as 22 56.
    auto u16 = [&](int at) { return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); };
    auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    EXPECT_EQ(bytes.mid(0, 4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 4), "WAVE");
    EXPECT_EQ(u16(20), 1);      // PCM
    EXPECT_EQ(u16(22), 2);      // stereo
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(bytes.mid(36, 4), "data");
    // Stereo at 16 bits takes 4 bytes a frame, so this is 13921 frames, about 0.63 seconds.
    EXPECT_EQ(u32(40), 55684u);
    // Nothing may follow the sound data.
    EXPECT_EQ(bytes.size(), 44 + 55684);
}

TEST_F(BarTest, BarWindowLayout)
{
    const tk::WindowSpec form = barForm("zelko://nimbrel/play.htm");
    EXPECT_EQ(form.rect.width, 685);
    EXPECT_EQ(form.rect.height, 93);
    EXPECT_EQ(form.border, tk::BorderStyle::None);
    EXPECT_TRUE(form.draggable);
    const zelko::testing::ControlRow expected[] = {
        {"超文本浏览框1", tk::Kind::HtmlView, {16, 26, 647, 41}},
        {"播放时间", tk::Kind::Label, {}, "", 0, false},  // shown once placed over the page's clock
        {"图形按钮1", tk::Kind::PictureButton, {633, 2, 23, 19}},
        {"图形按钮2", tk::Kind::PictureButton, {655, 3, 23, 19}},
        {"图形按钮3", tk::Kind::PictureButton, {300, 72, 90, 18}},
        {"时钟1", tk::Kind::Timer, {}},
    };
    zelko::testing::expectControls(form, expected);
    // The timer starts out idle; the 200 seen in other tests is set only once a move arms it.
    EXPECT_EQ(form.find("时钟1")->interval, 0);
    // The address given to barForm must reach the view unchanged.
    EXPECT_EQ(form.find("超文本浏览框1")->address, "zelko://nimbrel/play.htm");
}

}  // namespace
}  // namespace nimbrel::testing
