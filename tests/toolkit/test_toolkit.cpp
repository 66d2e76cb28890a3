/*
 * Loads real windows from specs and checks what the toolkit does with them: closing and
 * destroying, timers, sliders, lists, menus, message boxes, fonts, painting and pictures. Most
 * tests load sampleForm(), attach handlers in the callback given to loadWindow(), then act through
 * the Control methods or through Qt events sent straight to the widget that widgetOf() finds.
 * Handlers write into locals of the test, which are compared afterwards. What depends on the event
 * loop needs pumpEvents() or pumpUntil() before it can be checked. The fixture destroys the window
 * and takes back the pinned mouse, screen and clock after each test.
 */
#include <QAccessible>
#include <QDialog>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/doubles.h"
#include "toolkit/toolkit.h"

using namespace tk;
using zelko::testing::pumpEvents;

namespace {

// The tests lean on these values: the slider stands at 10 of 0 to 100, the timer is declared
// stopped, the button sits on the tab control's second page and the list inside the group box. A
// parent has to stand before its children in the list, because controls are built in order and
// parentOf() ends the program over a parent it has not met.
WindowSpec sampleForm()
{
    return WindowSpec{
        .name = "样本",
        .title = "Sample",
        .rect = {40, 60, 300, 200},
        .border = BorderStyle::None,
        .background = {10, 20, 30},
        .draggable = true,
        .controls = {
            {.kind = Kind::Label, .name = "标签1", .rect = {5, 5, 80, 20}, .caption = "你好"},
            {.kind = Kind::Slider, .name = "滑块", .rect = {5, 30, 150, 24}, .accessibleName = "音量",
             .minimum = 0, .maximum = 100, .position = 10},
            {.kind = Kind::Timer, .name = "时钟", .interval = 0},
            {.kind = Kind::TabControl, .name = "选择夹", .rect = {10, 60, 200, 120}, .items = {"一", "二"}},
            {.kind = Kind::Button, .name = "按钮", .rect = {2, 21, 60, 24}, .parent = "选择夹", .page = 1,
             .caption = "确定"},
            {.kind = Kind::GroupBox, .name = "分组", .rect = {220, 60, 70, 100}, .caption = "组"},
            {.kind = Kind::CheckedListBox, .name = "列表", .rect = {6, 12, 60, 80}, .parent = "分组",
             .accessibleName = "列表"},
            {.kind = Kind::Menu, .name = "菜单", .items = {"甲", "-", "乙"}},
        },
    };
}

// The widget of a control or window that is still loaded, by name.
QWidget* widgetOf(const std::string& name)
{
    // Going through the top-level widgets also finds windows that were loaded inside a handler.
    // Where two loaded windows hold a control of the same name, the first match is returned, so a
    // test with two windows gives them names of their own before looking one up.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* w = top->property("tkWindow").value<void*>();
        // The property marks the toolkit's own windows; other top-level widgets lack it and are
        // passed over. A destroyed window's widgets stay until events have been pumped, so they
        // have to be left out here or a lookup could return one of them.
        if (!w || static_cast<Window*>(w)->destroyed()) continue;
        if (top->objectName() == QString::fromStdString(name)) return top;
        if (auto* child = top->findChild<QWidget*>(QString::fromStdString(name))) return child;
    }
    return nullptr;
}

// Holds what the tests share: the scripted dialog host, put in place before each test, and the
// main window, which TearDown() destroys. A test that loads further windows destroys them itself.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { dialogs = &zelko::testing::installScriptedDialogs(); }
    void TearDown() override
    {
        // A null pointer means that the test loaded no window, or has let go of it already.
        if (window) destroyWindow(window);
        setMousePositionOverride(std::nullopt);
        setScreenSizeOverride(std::nullopt);
        setClockOverride(std::nullopt);
        pumpEvents(5);  // let destroyed windows' widgets go
    }
    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    Window* window = nullptr;
};

TEST_F(ToolkitTest, DestroyIsNotACloseRequestAndRefusingACloseKeepsTheWindow)
{
    // Both windows below add to the same counters, so the numbers run on: two questions and one
    // destruction from the first, then one more destruction but no question from the second.
    int asked = 0, destroyedSeen = 0;
    bool allow = false;
    window = loadWindow(sampleForm(), [&](Window& w) {
        w.onCanClose([&] { ++asked; return allow; });
        w.onAboutToBeDestroyed([&] { ++destroyedSeen; });
    });
    // The handler answers false, so the request ends there and the window stays loaded and shown.
    window->requestClose();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(window->destroyed());
    EXPECT_TRUE(window->visible());

    allow = true;
    window->requestClose();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(window->destroyed());
    EXPECT_EQ(destroyedSeen, 1);

    Window* other = loadWindow(sampleForm(), [&](Window& w) {
        w.onCanClose([&] { ++asked; return false; });
        w.onAboutToBeDestroyed([&] { ++destroyedSeen; });
    });
    // The handler of this window would refuse a close. destroyWindow() does not ask it, which is
    // why the count of questions stays at 2.
    destroyWindow(other);
    destroyWindow(other);  // a second destroy is harmless
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(destroyedSeen, 2);
    // Both windows carried this name, so a null result shows that neither can be found once
    // destroyed.
    EXPECT_EQ(findWindow("样本"), nullptr);
}

TEST_F(ToolkitTest, TimerIntervalZeroStopsIt)
{
    int ticks = 0;
    window = loadWindow(sampleForm(), [&](Window& w) { w.control("时钟").onTick([&] { ++ticks; }); });
    Control& timer = window->control("时钟");
    pumpEvents(60);
    EXPECT_EQ(ticks, 0) << "a timer declared with interval 0 must not run";
    timer.setInterval(10);
    // Eighty milliseconds at an interval of 10 have room for about eight ticks; asking for three
    // leaves a slow machine some slack.
    pumpEvents(80);
    EXPECT_GE(ticks, 3);
    timer.setInterval(0);
    // Taken after the timer has been stopped, so that a tick during the next 60 milliseconds would
    // show as a difference.
    const int seen = ticks;
    pumpEvents(60);
    EXPECT_EQ(ticks, seen);
    EXPECT_EQ(timer.interval(), 0);
}

TEST_F(ToolkitTest, SliderReportsOnlyTheUsersMoves)
{
    int changes = 0;
    window = loadWindow(sampleForm(), [&](Window& w) { w.control("滑块").onPositionChanged([&] { ++changes; }); });
    Control& slider = window->control("滑块");
    // setPosition() raises a flag that the slider's change handler looks at, so going from 10 to
    // 50 counts nothing. userSetPosition() leaves the flag down, and going from 50 to 70 counts
    // once.
    slider.setPosition(50);
    EXPECT_EQ(slider.position(), 50);
    EXPECT_EQ(changes, 0);
    slider.userSetPosition(70);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(slider.position(), 70);
}

// On a painted skin a slider is laid out and drawn by the suite's style: a
// click on its handle's middle leaves it where it is, a click at either end
// takes it there, and the groove is filled up to the handle.
struct SkinSliderCase {
    Orientation orientation;
    Rect rect;
    int maximum;
    // Steps from the handle's middle to a point on the groove on either side of it, where the
    // drawn colours are compared.
    QPoint filledSide, emptySide;  // from the handle's middle
};

// The two differ in direction and in range. On the vertical one the filled part lies below the
// handle, towards the maximum, since the toolkit puts the minimum of a vertical slider at the top.
const SkinSliderCase kSkinSliders[] = {
    {Orientation::Horizontal, {10, 10, 152, 28}, 2000, {-20, 0}, {20, 0}},
    {Orientation::Vertical, {170, 10, 30, 58}, 32767, {0, 12}, {0, -12}},
};

TEST_F(ToolkitTest, ASkinSliderTakesItsClicksWhereItDrawsItsHandle)
{
    WindowSpec form{.name = "皮肤", .rect = {40, 60, 220, 90}, .border = BorderStyle::None,
                    .picture = "zelvora/main_skin.png", .visible = true};
    // The form has a picture, and that is what makes makeSlider() mark its sliders to be drawn in
    // the skin's style.
    for (const auto& c : kSkinSliders)
        form.controls.push_back({.kind = Kind::Slider, .name = c.orientation == Orientation::Vertical ? "竖" : "横",
                                 .rect = c.rect, .orientation = c.orientation, .minimum = 0, .maximum = c.maximum});
    window = loadWindow(form);
    for (const auto& c : kSkinSliders) {
        auto* slider = qobject_cast<QSlider*>(widgetOf(c.orientation == Orientation::Vertical ? "竖" : "横"));
        ASSERT_NE(slider, nullptr);
        // Asks the slider's own style where the handle is, with an option filled in from the
        // slider's present state. It works the place out anew on each call, since the handle moves
        // with the value.
        const auto handle = [&] {
            QStyleOptionSlider o;
            o.initFrom(slider);
            o.orientation = slider->orientation();
            o.minimum = slider->minimum();
            o.maximum = slider->maximum();
            o.sliderPosition = slider->sliderPosition();
            // A vertical QSlider has its minimum at the bottom unless its appearance is inverted,
            // hence the negation. The toolkit inverts vertical sliders, so this comes out false
            // and the minimum lies at the top.
            o.upsideDown = slider->orientation() == Qt::Vertical ? !slider->invertedAppearance() : slider->invertedAppearance();
            return slider->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, slider);
        };
        // sendEvent() delivers at once, so the slider's value can be read right after the click
        // without pumping events.
        const auto click = [&](QPoint at) {
            QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(slider, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton, {}, {});
            QApplication::sendEvent(slider, &release);
        };
        // A fortieth of the range is 50 for 2000 and 819 for 32767. On the slider 58 pixels high
        // one pixel is worth at least 32767 / 58, about 565, so the handle's place cannot tell
        // values closer than that apart.
        const int onePixel = c.maximum / 40;
        for (int value : {c.maximum / 4, c.maximum / 2, c.maximum * 3 / 4}) {
            slider->setValue(value);
            click(handle().center());
            EXPECT_NEAR(slider->value(), value, onePixel) << slider->objectName().toStdString();
        }
        // The points count from the slider's own corner: its first pixel must give the minimum and
        // its last one the maximum, whichever way it runs.
        click({0, 0});
        EXPECT_EQ(slider->value(), 0);
        click({slider->width() - 1, slider->height() - 1});
        EXPECT_EQ(slider->value(), c.maximum);

        // Half way, there is groove on both sides of the handle to sample.
        slider->setValue(c.maximum / 2);
        QImage drawn(slider->size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels; black makes a place that the slider does not paint
        // read as dark.
        drawn.fill(Qt::black);
        slider->render(&drawn);
        const QColor filled = drawn.pixelColor(handle().center() + c.filledSide);
        const QColor empty = drawn.pixelColor(handle().center() + c.emptySide);
        EXPECT_GT(filled.blue(), 150) << "the groove is not filled up to the handle";
        EXPECT_LT(empty.blue(), 60) << "the groove is filled past the handle";
    }
}

TEST_F(ToolkitTest, MessageBoxesGoThroughTheHost)
{
    // One answer is scripted, for the first box. The second box has none waiting and must still
    // come back with IDOK.
    dialogs->answers = {IDCANCEL};
    EXPECT_EQ(messageBox("确定删除吗?", MbWarningOkCancel, "警告"), IDCANCEL);
    EXPECT_EQ(messageBox("完成", MbInfoOk, "提示"), IDOK);
    ASSERT_EQ(dialogs->messages.size(), 2u);
    // The host has to receive text, style and title as they were passed; 49 and 64 are the numbers
    // behind the two style constants used above.
    EXPECT_EQ(dialogs->messages[0], (zelko::testing::ShownMessage{"确定删除吗?", 49, "警告"}));
    EXPECT_EQ(dialogs->messages[1].style, 64);
}

TEST_F(ToolkitTest, FormsPlaceControlsInTheirParentsArea)
{
    window = loadWindow(sampleForm());
    EXPECT_EQ(window->left(), 40);
    EXPECT_EQ(window->top(), 60);
    EXPECT_EQ(window->width(), 300);
    EXPECT_EQ(window->height(), 200);
    QWidget* tab = widgetOf("选择夹");
    QWidget* button = widgetOf("按钮");
    ASSERT_TRUE(tab && button);
    // A tab page's controls count from the tab control's own corner.
    EXPECT_EQ(button->mapTo(tab, QPoint(0, 0)), QPoint(2, 21));
    QWidget* group = widgetOf("分组");
    QWidget* list = widgetOf("列表");
    EXPECT_EQ(list->mapTo(group, QPoint(0, 0)), QPoint(6, 12));
    // Only the current page's controls are visible.
    EXPECT_FALSE(button->isVisibleTo(tab));
    // The button is on page 1 and the tab control starts on page 0. isVisibleTo() asks only about
    // the levels between button and tab control, so the answer does not hang on the window being
    // on screen.
    window->control("选择夹").setSelection(1);
    EXPECT_TRUE(button->isVisibleTo(tab));
    // Labels speak their own text; other controls what they are for.
    EXPECT_TRUE(widgetOf("标签1")->accessibleName().isEmpty());
    EXPECT_EQ(widgetOf("滑块")->accessibleName(), QStringLiteral("音量"));
}

TEST_F(ToolkitTest, TheFormsClassicFacesDrawInTheInstalledFacesTheyStandFor)
{
    struct Case {
        const char* face;
        const char* drawnIn;
    };
    const Case cases[] = {
        {"黑体", "WenQuanYi Micro Hei"},
        {"新宋体", "WenQuanYi Micro Hei Mono"},
        {"宋体", "WenQuanYi Zen Hei Mono"},
        {"", "WenQuanYi Zen Hei Mono"},  // a form without a face gets 宋体
        {"DejaVu Sans", "DejaVu Sans"},  // a real face is kept
    };
    WindowSpec form{.name = "字体", .rect = {0, 0, 200, 200}};
    // Raised by 20 before each use, so the five labels start at 20, 40, 60, 80 and 100 and do not
    // overlap.
    int top = 0;
    for (const Case& c : cases)
        form.controls.push_back({.kind = Kind::Label, .name = std::string("标签") + c.face,
                                 .rect = {0, top += 20, 180, 20}, .caption = "时间 0:00",
                                 .font = {.family = c.face, .pixelHeight = 12}});
    window = loadWindow(form);
    for (const Case& c : cases) {
        QWidget* label = widgetOf(std::string("标签") + c.face);
        ASSERT_TRUE(label) << c.face;
        // QFont would give back the family that was asked for, while QFontInfo gives the one Qt
        // really draws with. The test therefore needs the named fonts installed on the machine.
        EXPECT_EQ(QFontInfo(label->font()).family().toStdString(), c.drawnIn) << c.face;
    }
}

TEST_F(ToolkitTest, ListsAndMenusKeepTextsAndTicks)
{
    int chosen = -1;
    window = loadWindow(sampleForm(), [&](Window& w) { w.control("菜单").onItemClicked([&](int i) { chosen = i; }); });
    Control& list = window->control("列表");
    // The calls build a, b, c and tick row 2. Taking out row 1 moves "c" up to row 1, and its tick
    // has to go with it.
    list.addItem("b");
    list.insertItem(0, "a");
    list.addItem("c");
    list.setItemChecked(2, true);
    list.removeItem(1);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.itemText(0), "a");
    EXPECT_EQ(list.itemText(1), "c");
    EXPECT_FALSE(list.itemChecked(0));
    EXPECT_TRUE(list.itemChecked(1));
    // A row past the end answers false and is no error.
    EXPECT_FALSE(list.itemChecked(5));

    Control& menu = window->control("菜单");
    // The separator takes a position too, so the items are 0, 1 and 2, and chooseItem(2) means the
    // entry after the line.
    EXPECT_EQ(menu.count(), 3);
    menu.setItemChecked(0, true);
    EXPECT_TRUE(menu.itemChecked(0));
    menu.chooseItem(2);
    EXPECT_EQ(chosen, 2);
    // Only the program changes a tick; choosing an item leaves it as it was.
    menu.chooseItem(0);
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(menu.itemChecked(0));
    EXPECT_FALSE(menu.itemChecked(2));
}

TEST_F(ToolkitTest, WindowsLoadedDuringCreatedAndHiddenAreNeverShown)
{
    Window* inner = nullptr;
    bool createdSawControls = false;
    // The second window gets a name of its own, or widgetOf() could not tell it from the first.
    WindowSpec child = sampleForm();
    child.name = "内";
    window = loadWindow(sampleForm(), [&](Window& w) {
        // The created handler runs while the outer loadWindow() is still at work, so the inner
        // window is loaded and hidden in the middle of that call. Finding the slider there shows
        // that the controls exist before the handler is called.
        w.onCreated([&] {
            createdSawControls = w.findControl("滑块") != nullptr;
            inner = loadWindow(child);
            inner->setVisible(false);
        });
    });
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(createdSawControls);
    EXPECT_FALSE(inner->visible());
    EXPECT_FALSE(widgetOf("内")->isVisible());
    EXPECT_TRUE(widgetOf("样本")->isVisible());
    destroyWindow(inner);
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        // False passes the event on, so the widget still paints; counting takes nothing away from
        // it.
        return false;
    }
};

// Work that must not hold up the first frame runs once the window has painted,
// in the order asked, and at the next turn of the loop when asked later; a
// window that never paints gets it a second after asking.
TEST_F(ToolkitTest, WorkAfterTheFirstFrameWaitsForThePaint)
{
    std::vector<int> ran;
    PaintCounter counter;
    int paintsSeen = -1;
    window = loadWindow(sampleForm(), [&](Window& w) {
        w.afterFirstPaint([&] {
            // The count is kept from the moment the work runs. Paints that come later would
            // otherwise hide work that ran too early.
            paintsSeen = counter.paints;
            ran.push_back(1);
        });
        w.afterFirstPaint([&] { ran.push_back(2); });
    });
    widgetOf("样本")->installEventFilter(&counter);
    // Loading alone must not run the work; it waits for the event loop.
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(zelko::testing::pumpUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_GT(paintsSeen, 0) << "ran before the window painted";
    window->afterFirstPaint([&] { ran.push_back(3); });
    // The window has painted by now, yet the call itself must not run the work: it may come only
    // when the loop turns again.
    EXPECT_EQ(ran.size(), 2u);
    ASSERT_TRUE(zelko::testing::pumpUntil([&] { return ran.size() == 3; }));

    WindowSpec hiddenForm = sampleForm();
    hiddenForm.name = "隐";
    hiddenForm.visible = false;
    Window* hidden = loadWindow(hiddenForm);
    bool hiddenRan = false;
    QElapsedTimer asked;
    asked.start();
    // Nothing will paint this window, so the fallback of about a second has to run the work. The
    // lower limit of 900 milliseconds leaves some room for the timer's precision.
    hidden->afterFirstPaint([&] { hiddenRan = true; });
    ASSERT_TRUE(zelko::testing::pumpUntil([&] { return hiddenRan; }, 5000));
    EXPECT_GE(asked.elapsed(), 900);
    destroyWindow(hidden);
}

TEST_F(ToolkitTest, BackgroundDragMovesTheWindowAndReportsIt)
{
    int moves = 0;
    window = loadWindow(sampleForm(), [&](Window& w) { w.onMoved([&] { ++moves; }); });
    QWidget* form = widgetOf("样本");
    // Moves reported while the window was loading must not count as the drag's.
    const int before = moves;
    // This point lies over the tab control, but the events are sent straight to the window's
    // widget, so they reach it as a drag of its background.
    const QPoint start(150, 150);
    const QPoint global = form->mapToGlobal(start);
    QMouseEvent press(QEvent::MouseButtonPress, start, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &press);
    // No button changes during a move, so the held left button stands in the list of pressed
    // buttons and not as the event's cause. The step of 25 and 15 takes the window from 40, 60 to
    // 65, 75.
    QMouseEvent move(QEvent::MouseMove, start + QPoint(25, 15), global + QPoint(25, 15), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, start + QPoint(25, 15), global + QPoint(25, 15), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form, &release);
    pumpEvents(20);
    EXPECT_EQ(window->left(), 65);
    EXPECT_EQ(window->top(), 75);
    EXPECT_GT(moves, before);
}

TEST_F(ToolkitTest, ScreenMouseAndClockCanBePinned)
{
    setScreenSizeOverride(std::make_pair(1024, 768));
    setMousePositionOverride(std::make_pair(12, 34));
    setClockOverride(DateTime{2024, 2, 29, 23, 59, 58});
    EXPECT_EQ(screenWidth(), 1024);
    EXPECT_EQ(screenHeight(), 768);
    EXPECT_EQ(mouseX(), 12);
    EXPECT_EQ(mouseY(), 34);
    EXPECT_EQ(now().day, 29);
    EXPECT_EQ(now().second, 58);
    // Without an override the size comes from the real screen, of which no more is known here than
    // that it has a width.
    setScreenSizeOverride(std::nullopt);
    EXPECT_GT(screenWidth(), 0);
}

TEST_F(ToolkitTest, LeftButtonEventsCarryThePosition)
{
    std::vector<std::pair<char, MouseArgs>> seen;
    window = loadWindow(sampleForm(), [&](Window& w) {
        w.control("标签1").onLeftButtonDown([&](const MouseArgs& a) { seen.push_back({'d', a}); });
        w.control("标签1").onLeftButtonUp([&](const MouseArgs& a) { seen.push_back({'u', a}); });
    });
    QWidget* label = widgetOf("标签1");
    // Shift is held for the press, which ControlEvents passes on as 1 in the keys. The release is
    // one pixel further right, so the two recorded positions can be told apart.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 9), label->mapToGlobal(QPointF(7, 9)), Qt::LeftButton,
                      Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(label, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(8, 9), label->mapToGlobal(QPointF(8, 9)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &release);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 'd');
    EXPECT_EQ(seen[0].second.x, 7);
    EXPECT_EQ(seen[0].second.keys, 1);
    EXPECT_EQ(seen[1].first, 'u');
    EXPECT_EQ(seen[1].second.x, 8);
}

}  // namespace

namespace {

TEST_F(ToolkitTest, AClickOnTheGroovePutsTheThumbThere)
{
    int downs = 0, ups = 0, changes = 0, positionAtUp = -1;
    window = loadWindow(sampleForm(), [&](Window& w) {
        Control& s = w.control("滑块");
        s.onLeftButtonDown([&](const MouseArgs&) { ++downs; });
        // The position is read inside the release handler, which the event filter calls before the
        // slider itself sees the release. The thumb must therefore have jumped at the press.
        s.onLeftButtonUp([&](const MouseArgs&) { ++ups; positionAtUp = s.position(); });
        s.onPositionChanged([&] { ++changes; });
    });
    QWidget* slider = widgetOf("滑块");
    // Three quarters of 150 pixels is 112, which stands for about 75 on a scale of 0 to 100. A
    // page step from 10 would have ended at 20, far outside the tolerance of 6.
    const QPoint at(slider->width() * 3 / 4, slider->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_NEAR(positionAtUp, 75, 6) << "the thumb jumps to the click, not a page step from 10";
    EXPECT_GE(changes, 1);
}

}  // namespace

namespace {

// Ended from outside (a logout's SIGTERM, say), the program ends as its own
// close ends it: a modal dialog open in a handler is closed first, so that
// the handler goes on with its window still there, and then the start-up
// window goes. Were the request not taken, it would end this test's process.
TEST_F(ToolkitTest, ARequestToEndClosesTheOpenDialogThenEndsAsTheProgramsCloseDoes)
{
    // Starts as true, so a handler that never gets past its dialog fails the check as well.
    bool goneDuringTheHandler = true;
    bool aboutToBeDestroyed = false;
    window = loadWindow(sampleForm(), [&](Window& w) {
        w.onAboutToBeDestroyed([&] { aboutToBeDestroyed = true; });
        w.control("按钮").onClicked([&] {
            QDialog dialog;  // what a message box or a file dialog runs
            // The delay lets exec() start its own event loop first, so that the signal arrives
            // while the dialog is open.
            QTimer::singleShot(50, [] { ::raise(SIGTERM); });
            dialog.exec();
            goneDuringTheHandler = window->destroyed();
        });
    });
    // Queued, so that the click happens inside the loop that run() starts and the dialog's loop is
    // nested in it.
    QTimer::singleShot(0, [this] { window->control("按钮").click(); });
    EXPECT_EQ(zelko::testing::testApp().run(window), 0);
    EXPECT_FALSE(goneDuringTheHandler);
    EXPECT_TRUE(aboutToBeDestroyed);
    EXPECT_TRUE(window->destroyed());
    window = nullptr;
}

}  // namespace

// A window whose pictures were decoded on another thread while it was built
// shows what one that decoded them itself shows: the same skin, the same part
// of it, the same outline where one is cut from it.
TEST_F(ToolkitTest, PicturesDecodedAheadDrawTheSameWindow)
{
    // With no colour set the window stays a plain rectangle; with one set, an outline is cut from
    // the picture. Both ways have to agree with and without decoding ahead.
    struct Case {
        const char* what;
        Rgb cutColour;
    };
    for (const Case& c : {Case{"the part the window shows", {}}, Case{"the whole skin, outline cut", {255, 255, 255}}}) {
        SCOPED_TRACE(c.what);
        // Two windows built from this differ in name alone, so a difference in the pictures can
        // come only from how they were decoded.
        const auto form = [&](const char* name) {
            return WindowSpec{
                .name = name,
                .rect = {40, 60, 300, 140},
                .border = BorderStyle::None,
                .picture = "brenvik/main_skin.png",
                .icon = "brenvik/icon.png",
                .visible = true,
                .controls = {
                    {.kind = Kind::PictureButton, .name = "关", .rect = {260, 4, 19, 16},
                     .images = {"brenvik/close_normal.png", "brenvik/close_hover.png", "brenvik/close_pressed.png"}},
                    {.kind = Kind::Label, .name = "底", .rect = {10, 40, 120, 30}, .picture = "brenvik/label_texture.png"},
                },
                .cutColour = c.cutColour,
            };
        };
        // Waits until the window is really visible, then returns its pixels and its mask. The
        // fixed image format keeps the comparison to colours.
        const auto shown = [](const char* name) {
            QWidget* w = widgetOf(name);
            EXPECT_TRUE(zelko::testing::pumpUntil([&] { return w && w->isVisible(); }));
            pumpEvents(5);
            return std::pair{w->grab().toImage().convertToFormat(QImage::Format_RGB32), w->mask()};
        };
        // Must come before loadWindow() and with an equal form, since the window is to be built
        // from the pictures this call asks for.
        decodeAhead(form("先解"));
        window = loadWindow(form("先解"));
        const auto [ahead, aheadOutline] = shown("先解");
        Window* onTheSpot = loadWindow(form("现解"));
        const auto [spot, spotOutline] = shown("现解");
        destroyWindow(onTheSpot);
        destroyWindow(window);
        window = nullptr;

        std::set<QRgb> colours;
        // Every fourth pixel each way gives 75 by 35 samples on a window of 300 by 140. Without
        // this check two blank windows would count as equal.
        for (int y = 0; y < spot.height(); y += 4)
            for (int x = 0; x < spot.width(); x += 4) colours.insert(spot.pixel(x, y));
        EXPECT_GT(colours.size(), 20u) << "no skin drawn";
        EXPECT_TRUE(ahead == spot);
        EXPECT_EQ(aheadOutline, spotOutline);
        EXPECT_EQ(spotOutline.isEmpty(), !c.cutColour.isSet());
    }
}
