// The player's frame: start-up, the main window's own events, the volume
// slider and shutdown, on the offscreen platform with doubles.
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/mixer.h"
#include "player/forms.h"
#include "player/shell.h"
#include "player/state.h"
#include "player/volume.h"
#include "tests/support/doubles.h"
#include "tests/support/form_layout.h"
#include "tests/support/memory_mixer.h"

using namespace zelvora;
using zelko::testing::pumpEvents;
using zelko::testing::pumpUntil;

namespace {

// Runs the start-up routine against doubles for the dialogs, the media engine and the mixer.
// SetUp() only prepares them; a test adjusts the fixture's fields first and then calls start(), so
// that a missing device or missing speakers is already in place when the mixer is opened.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs = &zelko::testing::installScriptedDialogs();
        media = &zelko::testing::installRecordingMedia();
        mixer = std::make_shared<platform::MemoryMixer::State>();
        mixer->value = 40000;
        // The opener runs in the middle of start-up and notes what exists at that moment. Looking
        // only after start() has returned could not tell in which order the list, the mixer and
        // the windows came.
        platform::setMixerOpener([this](std::uint32_t id) -> std::unique_ptr<platform::MixerBackend> {
            opens.push_back(id);
            windowsAtOpen = tk::findWindow(kMainWindow) != nullptr;
            startupFilesAtOpen = state().startupFiles.size();
            if (noDevice) return nullptr;
            return std::make_unique<platform::MemoryMixer>(mixer);
        });
        // state() is shared by the tests of one process, so each test begins from a fresh one and
        // sees nothing that an earlier test left.
        state() = PlayerState{};
    }

    void TearDown() override
    {
        // main is null when a test never started the player or start-up failed, and already
        // destroyed when the test closed it. The destruction comes before the media engine is
        // taken away because it sends "close all".
        if (main && !main->destroyed()) tk::destroyWindow(main);
        // The opener captured this, so it must not stay installed once the fixture is gone.
        platform::setMixerOpener({});
        platform::setMediaEngine(nullptr);
    }

    tk::Window* start()
    {
        main = startPlayer(zelko::testing::testApp());
        return main;
    }

    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    zelko::testing::RecordingMediaEngine* media = nullptr;
    // Held jointly with the MemoryMixer that the opener makes, so a test can change the volume or
    // make calls fail after start-up and read back what the player wrote.
    std::shared_ptr<platform::MemoryMixer::State> mixer;
    std::vector<std::uint32_t> opens;
    // This and the next field start with the values the start-up test rejects. Were the opener not
    // run, they would fail the checks instead of passing them by default.
    bool windowsAtOpen = true;
    size_t startupFilesAtOpen = 0;
    bool noDevice = false;
    tk::Window* main = nullptr;
};

TEST_F(PlayerTest, StartsInOrderAndLeavesEverythingAsTheUserFirstSeesIt)
{
    ASSERT_NE(start(), nullptr);
    // The mixer is opened after the start-up list exists and before any window.
    ASSERT_EQ(opens, std::vector<std::uint32_t>{0});
    // The list already holds one entry at this point, and that entry is the empty string, as the
    // check of the whole list below shows.
    EXPECT_EQ(startupFilesAtOpen, 1u);
    EXPECT_FALSE(windowsAtOpen);
    EXPECT_EQ(state().startupFiles, std::vector<std::string>{""});
    EXPECT_EQ(state().volumeControl.dwControlID, platform::kVolumeControlId);

    ASSERT_NE(videoWindow(), nullptr);
    ASSERT_NE(playlistWindow(), nullptr);
    EXPECT_FALSE(videoWindow()->destroyed());
    EXPECT_FALSE(videoWindow()->visible());
    EXPECT_FALSE(playlistWindow()->destroyed());
    EXPECT_FALSE(playlistWindow()->visible());
    EXPECT_TRUE(main->visible());
    EXPECT_EQ(state().lastMciResult, 1);
    EXPECT_TRUE(tk::trayIconVisible());
    EXPECT_EQ(tk::trayIconTip(), "Zelvora系统功能");
    tk::Control& menu = main->control("托盘菜单");
    EXPECT_TRUE(menu.itemChecked(0));
    // Only item 0, the main window's, carries a tick at the start, so the loop begins at 1.
    for (int i = 1; i < menu.count(); ++i) EXPECT_FALSE(menu.itemChecked(i)) << i;

    EXPECT_EQ(main->control("标签5").caption(), "尚未打开任何文件");
    EXPECT_EQ(main->control("标签2").caption(), "00:00:00");
    EXPECT_EQ(main->control("标签4").caption(), "0小时0分0秒");
    EXPECT_EQ(main->control("滑块条1").position(), 1);
    EXPECT_EQ(main->control("时钟1").interval(), 0);
    // This is the timer that makes the volume slider follow the mixer. The other one has interval
    // 0, which means stopped, as nothing is playing yet.
    EXPECT_EQ(main->control("时钟2").interval(), 100);
    // The slider runs against the volume: the 40000 set in SetUp() gives 32767 - 20000 = 12767,
    // and a louder value gives a lower position.
    EXPECT_EQ(main->control("滑块条2").position(), 32767 - 40000 / 2);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(media->commands.empty());
}

// Whether any of Qt's image format plugins is mapped into this process.
bool imageFormatPluginLoaded()
{
    // Linux lists every file mapped into the process here, shared libraries included, so a loaded
    // plugin shows by its path. If the file cannot be opened, the loop reads nothing and the
    // answer is false.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/imageformats/") != std::string::npos) return true;
    return false;
}

// A picture read without its format named makes Qt load every image format
// plugin to ask each whether it reads it: the hidden windows (the playlist's
// folder box and its icons) wait until they are drawn.
TEST_F(PlayerTest, StartsWithoutLoadingAnImageFormatPlugin)
{
    // An earlier test in the same process may have loaded a plugin already, and then the check
    // after start-up would say nothing about the start-up.
    if (imageFormatPluginLoaded()) GTEST_SKIP() << "loaded before the player started";
    ASSERT_NE(start(), nullptr);
    // Gives events and timers left waiting by start-up the time to run, so that loading put off to
    // the event loop is noticed too.
    pumpEvents(200);
    EXPECT_FALSE(imageFormatPluginLoaded());
}

// With no backend from the opener, startPlayer() returns null after one message box. None of the
// three windows and no tray icon may exist then, and main stays null, so TearDown() has nothing to
// destroy.
TEST_F(PlayerTest, WithoutAMixerOnlyTheMessageBoxShows)
{
    noDevice = true;
    EXPECT_EQ(start(), nullptr);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0], (zelko::testing::ShownMessage{"不能打开混频器（mixer）", 16, "音量控制"}));
    EXPECT_EQ(tk::findWindow(kMainWindow), nullptr);
    EXPECT_EQ(tk::findWindow(kVideoWindow), nullptr);
    EXPECT_EQ(tk::findWindow(kPlaylistWindow), nullptr);
    EXPECT_FALSE(tk::trayIconVisible());
}

TEST(VolumeMapping, FollowsTheMixerScaleBothWays)
{
    // The position is 32767 - value / 2 in whole numbers, so two neighbouring values share one
    // position: 32768 and 32769 both halve to 16384 and give 16383.
    struct {
        std::int32_t value;
        int position;
    } toSlider[] = {{0, 32767}, {1, 32767}, {65535, 0}, {65534, 0}, {32768, 16383}, {32769, 16383}};
    for (auto c : toSlider) EXPECT_EQ(sliderFromVolume(c.value), c.position) << c.value;

    // The way back is (32767 - position) * 2, which is always even: 16383 gives 16384 * 2 = 32768.
    // The loudest the slider can set is therefore 65534, and 65535 does not survive a round trip.
    struct {
        int position;
        std::int32_t value;
    } toMixer[] = {{0, 65534}, {32767, 0}, {1, 65532}, {16383, 32768}};
    for (auto c : toMixer) EXPECT_EQ(volumeFromSlider(c.position), c.value) << c.position;
}

TEST_F(PlayerTest, SliderFollowsTheMixerWithinOneTickAndWritesOnlyUserMoves)
{
    start();
    tk::Control& slider = main->control("滑块条2");
    mixer->value = 32769;  // an odd value set elsewhere
    // One tick is 100 ms; a loaded machine may deliver it a little late.
    for (int waited = 0; waited < 400 && slider.position() != 16383; waited += 20) pumpEvents(20);
    EXPECT_EQ(slider.position(), 16383);
    // Writing the position back would turn 32769 into 32768, because the slider cannot hold the
    // odd value. Both the count and the value are checked, so an echo of the program's own move
    // would show.
    EXPECT_EQ(mixer->writes, 0) << "a position set by the program must not be written back";
    EXPECT_EQ(mixer->value, 32769u);

    slider.userSetPosition(0);
    EXPECT_EQ(mixer->value, 65534u);
    slider.userSetPosition(32767);
    EXPECT_EQ(mixer->value, 0u);
    slider.userSetPosition(1);
    EXPECT_EQ(mixer->value, 65532u);
    // One write for each of the three user moves, and none from the timer ticks.
    EXPECT_EQ(mixer->writes, 3);
}

TEST_F(PlayerTest, ALostSoundServerDropsTheSliderAndRecovers)
{
    start();
    tk::Control& slider = main->control("滑块条2");
    // The loudest value puts the slider at 0, the end opposite to where a failed read will send
    // it, so the drop cannot be missed.
    mixer->value = 65535;
    EXPECT_TRUE(pumpUntil([&] { return slider.position() == 0; })) << slider.position();

    mixer->failReads = true;
    mixer->failWrites = true;
    EXPECT_TRUE(pumpUntil([&] { return slider.position() == 32767; })) << "a failing read counts as 0";
    slider.userSetPosition(100);  // ignored by the mixer, no crash
    // The stored value is still the one from before the failure: neither the slider's fall to
    // 32767 nor the user's move reached the mixer.
    EXPECT_EQ(mixer->value, 65535u);

    mixer->failReads = false;
    mixer->failWrites = false;
    // A new value shows that the timer went on reading during the failure, so the slider catches
    // up without a restart.
    mixer->value = 32768;
    EXPECT_TRUE(pumpUntil([&] { return slider.position() == 16383; })) << slider.position();
}

// Here the mixer opens but has no speaker line, which start-up accepts without a message, unlike a
// mixer that does not open at all. The control's data stays zero and the slider rests at 32767,
// the position of volume 0, although the double holds 40000.
TEST_F(PlayerTest, AMixerWithoutSpeakersStartsQuietlyWithControlZero)
{
    mixer->speakers = false;
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(state().volumeControl.dwControlID, 0u);
    EXPECT_EQ(state().volumeControl.cbStruct, 0u);
    EXPECT_EQ(main->control("滑块条2").position(), 32767);
}

TEST_F(PlayerTest, ACloseRequestWhilePlayingMinimisesOtherwiseCloses)
{
    start();
    state().playing = Playing::Yes;
    main->requestClose();
    EXPECT_FALSE(main->destroyed());
    EXPECT_EQ(main->windowState(), tk::WindowState::Minimised);
    // Minimising leaves the media alone: the file goes on playing.
    EXPECT_TRUE(media->commands.empty());

    state().playing = Playing::No;
    main->requestClose();
    EXPECT_TRUE(main->destroyed());
    EXPECT_EQ(media->commands, std::vector<std::string>{"close all"});
}

TEST_F(PlayerTest, DestroyClosesEveryDeviceAndTakesTheOtherWindowsAndTheTrayIcon)
{
    start();
    // The rule makes the double answer "close all" with 263, so the check of lastMciResult proves
    // that the result of this very command was kept.
    media->rules.push_back({"close all", 263, ""});
    state().playing = Playing::Yes;  // destroying is no close request: playing does not keep it
    tk::destroyWindow(main);
    EXPECT_TRUE(main->destroyed());
    EXPECT_EQ(media->commands, std::vector<std::string>{"close all"});
    EXPECT_EQ(state().lastMciResult, 263);
    EXPECT_TRUE(videoWindow()->destroyed());
    EXPECT_TRUE(playlistWindow()->destroyed());
    EXPECT_FALSE(tk::trayIconVisible());
    EXPECT_EQ(tk::trayIconTip(), "");

    // Runs after the windows are gone and clears what start-up filled in, the list of files and
    // the volume control.
    exitRoutine();
    EXPECT_TRUE(state().startupFiles.empty());
    EXPECT_EQ(state().volumeControl.dwControlID, 0u);
}

// The main window's controls, where the player puts them.
using tk::Kind;
// Each row gives a name, a kind and a rectangle as left, top, width and height within the 422 x
// 120 window. Timers, the file dialog and the menus have an empty rectangle, as they take no place
// on it.
const zelko::testing::ControlRow kMainControls[] = {
    {"图形按钮2", Kind::PictureButton, {244, 27, 48, 21}},
    {"图形按钮5", Kind::PictureButton, {244, 46, 48, 21}},
    {"图形按钮6", Kind::PictureButton, {292, 46, 50, 21}},
    {"图形按钮7", Kind::PictureButton, {342, 46, 49, 21}},
    {"图形按钮3", Kind::PictureButton, {292, 27, 50, 21}},
    {"图形按钮4", Kind::PictureButton, {342, 27, 50, 21}},
    {"滑块条1", Kind::Slider, {33, 53, 152, 28}},
    {"滑块条2", Kind::Slider, {202, 30, 30, 58}},
    {"标签2", Kind::Label, {39, 26, 135, 24}},
    {"标签4", Kind::Label, {244, 4, 90, 16}},
    {"标签5", Kind::Label, {246, 66, 150, 22}},
    {"标签6", Kind::Label, {299, 98, 91, 18}},
    {"图形按钮8", Kind::PictureButton, {34, 98, 90, 18}},
    {"图形按钮1", Kind::PictureButton, {168, 99, 90, 17}},
    {"图形按钮9", Kind::PictureButton, {347, 2, 23, 18}},
    {"图形按钮10", Kind::PictureButton, {390, 3, 20, 16}},
    {"图形按钮11", Kind::PictureButton, {-2, 23, 19, 74}},
    {"图形按钮12", Kind::PictureButton, {404, 23, 17, 74}},
    {"时钟1", Kind::Timer, {}},
    {"时钟2", Kind::Timer, {}},
    {"检测鼠标时钟", Kind::Timer, {}},
    {"通用对话框1", Kind::FileDialog, {}},
    {"托盘菜单", Kind::Menu, {}},
    {"右键菜单", Kind::Menu, {}},
};

// Checks the form descriptions alone, without starting the player or making a window.
TEST(PlayerForms, MainWindowLayout)
{
    const tk::WindowSpec& form = mainWindowForm();
    zelko::testing::expectControls(form, kMainControls);
    EXPECT_EQ(form.rect, (tk::Rect{100, 100, 422, 120}));
    EXPECT_EQ(form.border, tk::BorderStyle::None);
    EXPECT_EQ(form.title, "ZelvoraXP版");

    const auto* seek = form.find("滑块条1");
    EXPECT_EQ(seek->orientation, tk::Orientation::Horizontal);
    EXPECT_EQ(seek->minimum, 1);
    EXPECT_EQ(seek->maximum, 2000);
    EXPECT_EQ(seek->position, 1);
    const auto* volume = form.find("滑块条2");
    EXPECT_EQ(volume->orientation, tk::Orientation::Vertical);
    EXPECT_EQ(volume->minimum, 0);
    // The range must match the volume mapping, whose positions run from 0 to 32767.
    EXPECT_EQ(volume->maximum, 32767);
    EXPECT_EQ(form.find("标签2")->font.family, "黑体");
    EXPECT_EQ(form.find("标签2")->font.pixelHeight, 29);
    EXPECT_EQ(form.find("标签4")->font.family, "新宋体");
    EXPECT_EQ(form.find("标签5")->font.family, "宋体");
    EXPECT_EQ(form.find("通用对话框1")->caption, "请选择您要播放的文件");
    // Separators count as items, so "弹出光驱" is item 5 and "退出" item 8. Items are chosen by index,
    // so adding one in the middle shifts all that follow.
    EXPECT_EQ(form.find("托盘菜单")->items,
              (std::vector<std::string>{"主窗口", "Quorrin", "Nimbrel", "Brenvik", "-", "弹出光驱", "关闭光驱", "-", "退出"}));
    // Every picture button says what it does, to the eye and to assistive technology.
    for (const auto& c : form.controls) {
        if (c.kind != Kind::PictureButton) continue;
        EXPECT_FALSE(c.accessibleName.empty()) << c.name;
        EXPECT_FALSE(c.tooltip.empty()) << c.name;
        EXPECT_FALSE(c.images.normal.empty() || c.images.hover.empty() || c.images.pressed.empty()) << c.name;
    }

    EXPECT_EQ(videoWindowForm().rect, (tk::Rect{50, 50, 337, 279}));
    EXPECT_EQ(videoWindowForm().border, tk::BorderStyle::Framed);
    EXPECT_EQ(playlistWindowForm().rect, (tk::Rect{50, 213, 449, 249}));
    EXPECT_EQ(playlistWindowForm().title, "播放列表");
    EXPECT_FALSE(playlistWindowForm().visible);
}

}  // namespace
