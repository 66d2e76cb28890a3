// The tray icon's menu, the skin's close and minimise buttons, and starting
// the companions, on doubles.
#include <QMenu>

#include <functional>

#include "platform/companions.h"
#include "player/tray.h"
#include "player/video.h"
#include "tests/player/player_fixture.h"

using namespace zelvora;
using zelvora::testing::Commands;

namespace {

using Lines = std::vector<std::string>;

class TrayTest : public zelvora::testing::PlayerFixture {
protected:
    // A tray host shows the icon, unless a test takes it away.
    void SetUp() override
    {
        tk::setTrayHostOverride(true);
        PlayerFixture::SetUp();
    }
    void TearDown() override
    {
        PlayerFixture::TearDown();
        tk::setTrayHostOverride(std::nullopt);
    }
    tk::Control& menu() { return main->control("托盘菜单"); }
    QMenu* shownMenu()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible()) return m;
        return nullptr;
    }
};

TEST_F(TrayTest, EveryTrayEventPopsUpTheSameMenu)
{
    for (int action : {0, 1, 2, 3, 4, 99, -1}) {
        tk::simulateTrayEvent(action);
        QMenu* shown = shownMenu();
        ASSERT_NE(shown, nullptr) << action;
        const auto actions = shown->actions();
        // Nine actions, because the two separators count as actions as well.
        ASSERT_EQ(actions.size(), 9) << action;
        EXPECT_EQ(actions[0]->text(), QStringLiteral("主窗口"));
        EXPECT_EQ(actions[8]->text(), QStringLiteral("退出"));
        // Without this the popup would still be visible in the next round, and shownMenu() could
        // find it even if the next event opened nothing.
        shown->hide();
    }
}

TEST_F(TrayTest, MainWindowItemTogglesTheWindowAndItsTick)
{
    // The first choice hides the panel and clears the tick, the second brings it back normal.
    auto hideThenShow = [&] {
        menu().chooseItem(0);
        EXPECT_FALSE(main->visible());
        EXPECT_FALSE(menu().itemChecked(0));
        menu().chooseItem(0);
        EXPECT_TRUE(main->visible());
        EXPECT_EQ(main->windowState(), tk::WindowState::Normal);
        EXPECT_TRUE(menu().itemChecked(0));
    };
    ASSERT_TRUE(menu().itemChecked(0));
    hideThenShow();

    // Minimised, the panel is not on the screen: the tick goes, and the one
    // choice brings it back restored, whoever minimised it.
    const std::function<void()> minimisers[] = {
        [&] { main->control("图形按钮9").click(); }, [&] { main->setWindowState(tk::WindowState::Minimised); },
        [&] { open("/m/clip.mp4"), main->requestClose(); },  // a close request while playing
    };
    for (const auto& minimise : minimisers) {
        minimise();
        ASSERT_EQ(main->windowState(), tk::WindowState::Minimised);
        EXPECT_FALSE(main->destroyed());
        EXPECT_FALSE(menu().itemChecked(0));
        menu().chooseItem(0);
        EXPECT_TRUE(main->visible());
        EXPECT_EQ(main->windowState(), tk::WindowState::Normal);
        EXPECT_TRUE(menu().itemChecked(0));
        hideThenShow();
    }

    // Restored by the full-screen mouse watch: ticked again.
    main->control("图形按钮3").click();
    main->setWindowState(tk::WindowState::Minimised);
    ASSERT_FALSE(menu().itemChecked(0));
    tk::setMousePositionOverride(std::make_pair(700, 300));
    mouseWatch();
    EXPECT_EQ(main->windowState(), tk::WindowState::Normal);
    EXPECT_TRUE(menu().itemChecked(0));
}

// Hidden, the panel comes back only through the tray's menu: with no tray
// to show the icon, nothing hides it, whichever way the menu was reached.
TEST_F(TrayTest, WithoutATrayHostMainWindowLeavesThePanelShown)
{
    tk::setTrayHostOverride(false);
    EXPECT_FALSE(tk::trayIconReachable());
    menu().chooseItem(0);
    EXPECT_TRUE(main->visible());
    EXPECT_TRUE(menu().itemChecked(0));

    // The host comes back: the same choice hides the panel again.
    tk::setTrayHostOverride(true);
    menu().chooseItem(0);
    EXPECT_FALSE(main->visible());
    EXPECT_FALSE(menu().itemChecked(0));
}

TEST_F(TrayTest, TheMouseWatchLeavesAPanelHiddenThroughTheTrayHidden)
{
    open("/m/clip.mp4");
    main->control("图形按钮3").click();  // full screen; the mouse is at (500, 400)
    menu().chooseItem(0);
    ASSERT_FALSE(main->visible());
    tk::setMousePositionOverride(std::make_pair(600, 500));
    // Called directly, so the test need not wait for the timer. The pointer has moved by 100
    // pixels on both axes, enough to raise a panel that is not hidden.
    mouseWatch();
    EXPECT_EQ(state().lastMouseX, 600) << "the move was seen";
    EXPECT_FALSE(main->visible());
    EXPECT_FALSE(menu().itemChecked(0));
    menu().chooseItem(0);
    EXPECT_TRUE(main->visible());
    EXPECT_TRUE(menu().itemChecked(0));
}

TEST_F(TrayTest, CompanionItemsAndButtonsStartTheirProgramByBareName)
{
    struct Case {
        int item;            // -1: a button
        const char* button;  // or null: a menu item
        const char* commandLine;
    } cases[] = {
        {1, nullptr, "Quorrin.exe"},   {2, nullptr, "NimbrelXP版.exe"}, {3, nullptr, "Brenvik.exe"},
        {-1, "图形按钮12", "Quorrin.exe"}, {-1, "图形按钮8", "NimbrelXP版.exe"}, {-1, "图形按钮11", "Brenvik.exe"},
    };
    for (const Case& c : cases) {
        launcher->commandLines.clear();
        for (int twice = 0; twice < 2; ++twice) {
            if (c.button) main->control(c.button).click();
            else menu().chooseItem(c.item);
        }
        // Each click starts it again: a program already running takes the start over itself.
        EXPECT_EQ(launcher->commandLines, (Lines{c.commandLine, c.commandLine}));
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(main->destroyed());
}

TEST_F(TrayTest, SystemVolumeStartsOnButtonUpOnly)
{
    QWidget* button = widgetOf(*main, "图形按钮1");
    ASSERT_NE(button, nullptr);
    pressAndRelease(button);  // the release also makes the click, which adds nothing
    EXPECT_EQ(launcher->commandLines, Lines{"Sndvol32.exe"});
    main->control("图形按钮1").click();  // a click without the mouse (keyboard)
    // The list was not emptied in between, so a single entry means that the keyboard click started
    // nothing.
    EXPECT_EQ(launcher->commandLines, Lines{"Sndvol32.exe"});
}

TEST_F(TrayTest, CdItemsSendTheirCommandAndKeepTheLastResult)
{
    // 42 is a marker: it would be overwritten if either CD item stored the result of its command.
    state().lastMciResult = 42;
    menu().chooseItem(5);
    menu().chooseItem(6);
    EXPECT_EQ(sent(), (Commands{"set CDAudio door open", "set CDAudio door closed"}));
    EXPECT_EQ(state().lastMciResult, 42) << "the drive's failure is not kept";
    EXPECT_FALSE(main->destroyed());
}

TEST_F(TrayTest, ExitAndTheCloseButtonShutThePlayerDown)
{
    open("/m/clip.mp4");
    // Drops the commands that opening the file produced, leaving just those of the shutdown to
    // compare.
    sent();
    menu().chooseItem(8);
    EXPECT_TRUE(main->destroyed());
    EXPECT_EQ(sent(), Commands{"close all"});
    EXPECT_TRUE(video->destroyed());
    EXPECT_FALSE(tk::trayIconVisible());
}

TEST_F(TrayTest, TheCloseButtonDestroysEvenWhilePlaying)
{
    open("/m/clip.mp4");
    sent();
    // Unlike requestClose(), which only minimises the panel during playback, this button goes
    // straight to destroying it.
    main->control("图形按钮10").click();  // no close request: playing does not keep it
    EXPECT_TRUE(main->destroyed());
    EXPECT_EQ(sent(), Commands{"close all"});
}

// Found nowhere and with no desktop application for MP3 files, the MP3
// player's strip and menu item say so; a missing cleaner starts nothing and
// says nothing; the player carries on either way.
TEST_F(TrayTest, AMissingMp3PlayerIsSaidAMissingCompanionIsNotAndThePlayerCarriesOn)
{
    const zelko::testing::ScopedEnvironment nowhere({{"PATH", "/nonexistent-zelko"},
                                                     {"XDG_CONFIG_DIRS", "/nonexistent-zelko"},
                                                     {"XDG_DATA_HOME", "/nonexistent-zelko"},
                                                     {"XDG_DATA_DIRS", "/nonexistent-zelko"}});
    platform::setProgramLauncher(nullptr);  // the real one
    main->control("图形按钮12").click();  // Quorrin.exe is installed nowhere
    menu().chooseItem(1);
    const zelko::testing::ShownMessage said{platform::kNoMp3PlayerMessage, tk::MbInfoOk, "Quorrin"};
    EXPECT_EQ(dialogs->messages, (std::vector<zelko::testing::ShownMessage>{said, said}));

    // The cleaner beside the test program would be found: this one is missing.
    launcher = &zelko::testing::installRecordingLauncher();
    launcher->missing = {"Brenvik.exe"};
    main->control("图形按钮11").click();
    EXPECT_EQ(launcher->commandLines, Lines{"Brenvik.exe"});
    EXPECT_EQ(dialogs->messages.size(), 2u);
    EXPECT_FALSE(main->destroyed());
    open("/m/clip.mp4");
    EXPECT_EQ(status(), "正在播放文件");
}

}  // namespace
