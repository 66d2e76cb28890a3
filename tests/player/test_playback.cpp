// Opening, playing, pausing, stopping, the position display and seeking,
// against a media double that records every command.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/mixer.h"
#include "player/forms.h"
#include "player/playback.h"
#include "player/position.h"
#include "player/shell.h"
#include "player/state.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_mixer.h"

using namespace zelvora;
using Commands = std::vector<std::string>;

namespace {

// Drives the player through its own controls and compares what it sends to the media device, word
// for word, with what it shows in its labels, clock, slider and state. SetUp puts the doubles in
// place before the player starts, and the scripted device then answers from the fixture's fields,
// so a test changes a field first and acts afterwards. Ticks and seeks are called directly instead
// of waiting for the clock. The label texts need no player at all, and the start with a file sets
// up its own, because here the player is already running when a test body begins.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The doubles must be in place before startPlayer, which would otherwise find whatever
        // engine, dialogs and mixer were set before.
        dialogs = &zelko::testing::installScriptedDialogs();
        media = &zelko::testing::installRecordingMedia();
        // The opener's lambda holds its own reference to this state, so it outlives SetUp, and
        // each mixer opened later works on the same one.
        auto mixer = std::make_shared<platform::MemoryMixer::State>();
        platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
        // A device that is 2500 frames or 100 000 ms long, 320 x 240.
        media->answer = [this](const std::string& c, int& code, std::string& reply) {
            // A code of 0 lets the open succeed. Returning true marks the command as answered
            // here; the final false passes on commands such as "play MCI", which one test below
            // answers with a rule of its own.
            if (c.rfind("open ", 0) == 0) code = openCode;
            else if (c == "set MCI time format milliseconds") ms = true;
            else if (c == "set MCI time format frames") ms = false;
            else if (c == "status MCI length") reply = ms ? "100000" : "2500";
            else if (c == "status MCI position") reply = position;
            else if (c == "Where MCI destination") reply = destination;
            else return false;
            return true;
        };
        // A screen with room beside the panel for a video at its own size.
        tk::setScreenSizeOverride(std::make_pair(1280, 800));
        // Both screen overrides are process-wide, so TearDown has to lift them again for the tests
        // that follow.
        tk::setScreenAvailableAreaOverride(tk::Rect{0, 0, 1280, 800});
        // The state is one global object that outlives a window; without this reset a file or a
        // length from the previous test would still be there.
        state() = PlayerState{};
        main = startPlayer(zelko::testing::testApp());
        ASSERT_NE(main, nullptr);
        // Drops whatever the start itself sent, so that the exact lists below begin with the
        // test's own action.
        media->commands.clear();
    }
    void TearDown() override
    {
        // A test may already have closed the window, as the failed open does, so only a living one
        // is destroyed. It goes first, while the doubles it works with are still installed.
        if (main && !main->destroyed()) tk::destroyWindow(main);
        platform::setMixerOpener({});
        platform::setMediaEngine(nullptr);
        tk::setScreenSizeOverride(std::nullopt);
        tk::setScreenAvailableAreaOverride(std::nullopt);
    }
    void open(const std::string& file)
    {
        // The answer is queued before the click, because the dialog asks for it while the click is
        // being handled.
        dialogs->files.push_back(file);
        main->control("图形按钮2").click();
    }
    std::string status() { return main->control("标签5").caption(); }

    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    zelko::testing::RecordingMediaEngine* media = nullptr;
    tk::Window* main = nullptr;
    int openCode = 0;
    // Remembers the last time format set, as a device would: the same length query then gives 2500
    // in frames and 100000 in milliseconds, which makes 40 ms a frame.
    bool ms = false;
    // Counted in frames, since opening a file leaves the device in that format.
    std::string position = "0";
    // The last two numbers are the picture's width and height; the video window takes its size
    // from them.
    std::string destination = "0 0 320 240";
};

TEST_F(PlaybackTest, OpenPreparesAndPlaysWithTheExactCommands)
{
    // The space in the name shows that the path goes to the device in quotes, and the capitals
    // that it is passed on unchanged.
    open("/media/my clip.AVI");
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(dialogs->fileRequests[0].title, "请选择您要播放的文件");
    // The length is asked for twice, once in each format, and the format is then put back to
    // frames: position replies and seek targets are counted in frames, so leaving it at
    // milliseconds would throw both off.
    EXPECT_EQ(media->commands, (Commands{
                                   "close all",
                                   "open \"/media/my clip.AVI\" type MPEGVideo Alias MCI parent 0 style 1073741824",
                                   "set MCI time format frames",
                                   "status MCI length",
                                   "set MCI time format milliseconds",
                                   "status MCI length",
                                   "set MCI time format frames",
                                   "Where MCI destination",
                                   // the new device is told where to draw before it plays
                                   "put MCI window at 0 0 320 240",
                                   "play MCI",
                                   // the window, shown at its new size, fits the picture to it
                                   "put MCI window at 0 0 320 240",
                               }));
}

TEST_F(PlaybackTest, AnOpenedVideoShowsItsLengthAndPictureWhilePlaying)
{
    open("/media/my clip.AVI");
    // 100000 ms are 100 seconds, shown as 1 minute and 40 seconds.
    EXPECT_EQ(main->control("标签4").caption(), "0小时1分钟40秒");
    EXPECT_EQ(status(), "正在播放文件");
    EXPECT_EQ(main->control("时钟1").interval(), 500) << "the seek slider follows the position";
    ASSERT_TRUE(videoWindow()->visible());
    EXPECT_EQ(videoWindow()->width(), 320);
    EXPECT_EQ(videoWindow()->height(), 240);
    // The replies are read once, into what the handlers count with.
    const auto& s = state();
    EXPECT_EQ(s.currentFile, "/media/my clip.AVI");
    EXPECT_EQ(s.lengthFrames, 2500);
    EXPECT_EQ(s.lengthMs, 100000);
    EXPECT_EQ(s.mediaKind, MediaKind::Video);
    EXPECT_EQ(s.savedVideoWidth, 320);
    EXPECT_EQ(s.playing, Playing::Yes);
}

TEST_F(PlaybackTest, PauseHoldsTheFileAndPlayGoesOn)
{
    open("/media/my clip.AVI");
    media->commands.clear();
    main->control("图形按钮6").click();
    // Pause sends a stop but no close, so the device stays open under its alias and keeps its
    // place for the next play.
    EXPECT_EQ(media->commands, Commands{"stop MCI"});
    EXPECT_EQ(status(), "暂停状态");
    EXPECT_EQ(state().playing, Playing::No);
    EXPECT_EQ(main->control("时钟1").interval(), 0) << "the slider holds still while paused";
    EXPECT_EQ(videoWindow()->borderStyle(), tk::BorderStyle::Framed) << "a framed window keeps its frame";
    EXPECT_EQ(main->control("标签4").caption(), "0小时1分钟40秒") << "the file is still open";

    media->commands.clear();
    main->control("图形按钮5").click();
    EXPECT_EQ(media->commands.front(), "play MCI") << "paused, play goes on in the open file";
    EXPECT_EQ(status(), "正在播放文件");
    EXPECT_EQ(state().playing, Playing::Yes);
}

TEST_F(PlaybackTest, StopClosesTheFileAndShowsNothingOpen)
{
    open("/media/my clip.AVI");
    media->commands.clear();
    main->control("图形按钮7").click();
    // Unlike pause, stop gives the device up. A later play therefore cannot simply resume and has
    // to open the file again.
    EXPECT_EQ(media->commands, Commands{"close MCI"});
    EXPECT_EQ(status(), "尚未打开任何文件");
    EXPECT_EQ(main->control("标签2").caption(), "00:00:00");
    // 1 is the slider's resting place, not 0; the end of the media and a failed open put it back
    // there too.
    EXPECT_EQ(main->control("滑块条1").position(), 1);
    EXPECT_FALSE(videoWindow()->visible());
    EXPECT_EQ(main->control("标签4").caption(), "0小时0分0秒") << "nothing is open, so no length either";
    EXPECT_EQ(main->control("时钟1").interval(), 0);
    EXPECT_EQ(state().playing, Playing::No);
    EXPECT_EQ(state().mediaKind, MediaKind::Nothing);
}

TEST_F(PlaybackTest, PlayAfterStopOpensTheStoppedFileAgainFromItsStart)
{
    open("/media/my clip.mp4");
    main->control("图形按钮7").click();
    ASSERT_EQ(status(), "尚未打开任何文件");
    media->commands.clear();
    main->control("图形按钮5").click();
    // The same sequence as a first open but for the last put: the window still has its 320 x 240
    // from before, so showing it again brings no change of size to follow.
    EXPECT_EQ(media->commands, (Commands{
                                   "close all",
                                   "open \"/media/my clip.mp4\" type MPEGVideo Alias MCI parent 0 style 1073741824",
                                   "set MCI time format frames",
                                   "status MCI length",
                                   "set MCI time format milliseconds",
                                   "status MCI length",
                                   "set MCI time format frames",
                                   "Where MCI destination",
                                   "put MCI window at 0 0 320 240",
                                   "play MCI",
                               }));
    EXPECT_EQ(status(), "正在播放文件");
    EXPECT_EQ(state().playing, Playing::Yes);
    EXPECT_EQ(main->control("标签4").caption(), "0小时1分钟40秒");
    EXPECT_EQ(main->control("时钟1").interval(), 500);

    // At the end of the media too; a paused device resumes where it is.
    position = "2500";
    // A position equal to the length of 2500 frames counts as the end, and the tick then closes
    // the file just as the stop button does.
    positionTick();
    ASSERT_EQ(status(), "尚未打开任何文件");
    main->control("图形按钮5").click();
    EXPECT_EQ(status(), "正在播放文件");
    main->control("图形按钮6").click();
    media->commands.clear();
    main->control("图形按钮5").click();
    // The exact list matters here: a paused file must not be opened again, which would lose its
    // place.
    EXPECT_EQ(media->commands, Commands{"play MCI"});

    // Play opens nothing when no file was stopped: none yet, or one that failed to open.
    main->control("图形按钮7").click();
    // A file was stopped just before, so play could still open it again. The failed open has to
    // cancel that: play then goes for neither the stopped file nor the broken one and sends only
    // the bare command.
    openCode = 275;
    open("/media/broken.mp4");
    media->rules.push_back({"play MCI", 263, ""});  // no device to play
    media->commands.clear();
    main->control("图形按钮5").click();
    EXPECT_EQ(media->commands, Commands{"play MCI"});
    EXPECT_EQ(status(), "无媒体...请载入信息");
}

TEST_F(PlaybackTest, CancellingTheDialogSendsNothing)
{
    dialogs->files.push_back("");
    main->control("图形按钮2").click();
    // Not even "close all" goes out, so the dialog is settled before anything is closed, and
    // cancelling it leaves a file that is already open alone.
    EXPECT_TRUE(media->commands.empty());
    EXPECT_EQ(status(), "尚未打开任何文件");
}

TEST_F(PlaybackTest, AFailedOpenLeavesThePlayerShowingNothingOpen)
{
    open("/media/a.mp4");
    ASSERT_EQ(main->control("标签4").caption(), "0小时1分钟40秒");
    // Slider and time label are moved off their resting values first; otherwise the checks for 1
    // and 00:00:00 below would pass without any reset.
    main->control("滑块条1").setPosition(700);
    main->control("标签2").setCaption("00:00:12");
    openCode = 275;
    media->commands.clear();
    open("/media/broken.mp4");
    // By the time the open fails, "close all" has already shut the earlier file. Nothing is open
    // any more, so the display has to be cleared and must not go back to the old file.
    EXPECT_EQ(media->commands.size(), 2u) << "close all and the open, nothing after";
    EXPECT_EQ(status(), "无媒体...请载入信息");
    EXPECT_EQ(state().playing, Playing::No);
    EXPECT_EQ(state().lastMciResult, 275);
    EXPECT_EQ(main->control("时钟1").interval(), 0);
    EXPECT_FALSE(videoWindow()->visible());
    EXPECT_EQ(main->control("滑块条1").position(), 1);
    EXPECT_EQ(main->control("标签2").caption(), "00:00:00");
    EXPECT_EQ(main->control("标签4").caption(), "0小时0分0秒") << "no length for a file that is not open";
    // The request destroys the window within the test, which is why TearDown asks before
    // destroying it.
    main->requestClose();
    EXPECT_TRUE(main->destroyed()) << "nothing plays, so a close request closes";
}

TEST_F(PlaybackTest, OnlyAStreamWithAPictureShowsTheVideoWindow)
{
    // The device answers the destination query with a size only for a picture.
    struct {
        const char* file;
        const char* destination;
        bool shows;
    } cases[] = {{"/m/a.ogg", "", false},           {"/m/b.opus", "", false},         {"/m/c.flac", "", false},
                 {"/m/d.mp3", "", false},           {"/m/E.WAV", "", false},          {"/m/f.wma", "", false},
                 {"/m/g.m4a", "", false},           {"/m/h.mp4", "0 0 0 0", false},   {"/m/i.avi", "0 0 320 240", true},
                 {"/m/j.mkv", "0 0 640 360", true}, {"/m/k.mp3", "0 0 320 240", true},
                 // a reply cut short, or with no size in it, has no picture
                 {"/m/l.mp4", "0 0 320", false},    {"/m/m.mp4", "0 0 -5 240", false}};
    // The reply alone decides, not the extension: k.mp3 with a size shows the window, and h.mp4
    // with a size of 0 by 0 does not. A width of -5 counts as no picture either.
    for (const auto& c : cases) {
        destination = c.destination;
        // Hidden by hand before each open, so that a window left over from the case before cannot
        // pass for one this file has shown.
        videoWindow()->setVisible(false);
        open(c.file);
        EXPECT_EQ(videoWindow()->visible(), c.shows) << c.file;
        EXPECT_EQ(state().mediaKind, c.shows ? MediaKind::Video : MediaKind::Sound) << c.file;
        EXPECT_EQ(status(), "正在播放文件") << c.file;
    }

    // Sound opened while a video plays closes the video's window.
    destination = "0 0 320 240";
    open("/m/clip.avi");
    ASSERT_TRUE(videoWindow()->visible());
    destination = "";
    open("/m/song.ogg");
    EXPECT_FALSE(videoWindow()->visible());
    EXPECT_EQ(status(), "正在播放文件");
    // Play and pause of that sound leave the window closed.
    main->control("图形按钮6").click();
    main->control("图形按钮5").click();
    EXPECT_FALSE(videoWindow()->visible());
}

TEST(PlayerTexts, LengthAndTimeLabels)
{
    // 3725400 ms are 3725 whole seconds: 3600 for the hour, 120 for two minutes and 5 left over.
    // The remaining 400 ms are dropped, as are the 999 ms in the next check.
    EXPECT_EQ(lengthText(3725400), "1小时2分钟5秒");
    EXPECT_EQ(lengthText(59999), "0小时0分钟59秒");
    struct {
        int seconds;
        const char* text;
    } times[] = {{0, "00:00:00"},    {5, "00:00:05"},    {65, "00:01:05"},     {3599, "00:59:59"},
                 {3600, "01:00:00"}, {36000, "10:00:00"}, {360000, "100:00:00"}};
    // Each part is padded to two digits, but the hours may grow beyond that: 360000 seconds give
    // 100.
    for (const auto& t : times) EXPECT_EQ(timeText(t.seconds), t.text) << t.seconds;
}

TEST_F(PlaybackTest, TicksFollowThePositionAndEndTheMedia)
{
    open("/m/clip.mp4");
    media->commands.clear();
    // Half of 2500 frames. The slider runs to 2000 for the whole length, so it stands at 1000, and
    // half of 100000 ms gives the 50 seconds.
    position = "1250";
    positionTick();
    EXPECT_EQ(main->control("滑块条1").position(), 1000);
    EXPECT_EQ(state().positionSeconds, 50);
    EXPECT_EQ(main->control("标签2").caption(), "00:00:50");
    // A tick asks for the position and nothing else; both lengths come from the state filled at
    // opening.
    EXPECT_EQ(media->commands, Commands{"status MCI position"});

    position = "2500";
    positionTick();
    EXPECT_EQ(media->commands.back(), "close MCI");
    EXPECT_EQ(status(), "尚未打开任何文件");
    EXPECT_EQ(main->control("标签2").caption(), "00:00:00");
    EXPECT_EQ(main->control("滑块条1").position(), 1);
    EXPECT_EQ(state().playing, Playing::No);
    EXPECT_EQ(main->control("时钟1").interval(), 0);
}

// The target frame is the slider position times the length over 2000: 1000 x 2500 / 2000 = 1250.
// With 1001 frames, position 1 comes to just over 0.5 and gives frame 1, so the fraction is not
// simply cut off. At the far end, 2000, no seek is sent; the thumb steps back to 1999 and playing
// goes on.
TEST_F(PlaybackTest, SeekArithmetic)
{
    open("/m/clip.mp4");
    tk::Control& slider = main->control("滑块条1");
    struct {
        std::int64_t length;
        int release;
        const char* seek;  // null: no seek
        int thumb;
    } cases[] = {{2500, 1000, "seek MCI to 1250", 1000},
                 {1001, 1, "seek MCI to 1", 1},
                 {2500, 2000, nullptr, 1999}};
    for (const auto& c : cases) {
        // Written straight into the state, which the seek reads; the device is not asked for its
        // length again.
        state().lengthFrames = c.length;
        media->commands.clear();
        beginSeek();
        // The clock stands still between begin and end, or a tick would pull the thumb away from
        // the user's hand.
        EXPECT_EQ(main->control("时钟1").interval(), 0);
        slider.setPosition(c.release);
        endSeek();
        Commands expected{"pause MCI"};
        if (c.seek) expected.push_back(c.seek);
        expected.push_back("play MCI");
        EXPECT_EQ(media->commands, expected) << c.release;
        EXPECT_EQ(slider.position(), c.thumb);
        EXPECT_EQ(main->control("时钟1").interval(), 500);
    }
    // Paused: the release seeks but does not resume.
    main->control("图形按钮6").click();
    media->commands.clear();
    beginSeek();
    slider.setPosition(1000);
    endSeek();
    // The pause is sent even though the file is paused already; only the closing "play MCI"
    // depends on whether it was playing. The length is 2500 again from the last case, hence 1250.
    EXPECT_EQ(media->commands, (Commands{"pause MCI", "seek MCI to 1250"}));
    EXPECT_EQ(status(), "暂停状态");
}

TEST_F(PlaybackTest, AClickOnTheSeekBarSeeksThere)
{
    open("/m/clip.mp4");
    QWidget* slider = nullptr;
    // Looks for the Qt widget behind the control by its object name, in visible windows only,
    // because the mouse events below must go to the widget itself.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && (slider = top->findChild<QWidget*>(QStringLiteral("滑块条1")))) break;
    ASSERT_NE(slider, nullptr);
    media->commands.clear();
    // Three quarters along the bar, which is frame 1875 of 2500.
    const QPoint at(slider->width() * 3 / 4, slider->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    // On a release the button is already up, so the set of buttons still held is empty, unlike in
    // the press.
    QMouseEvent release(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
    ASSERT_EQ(media->commands.size(), 3u);
    EXPECT_EQ(media->commands[0], "pause MCI");
    const int target = std::stoi(media->commands[1].substr(std::string("seek MCI to ").size()));
    // Pixels do not map exactly onto slider steps, so 100 frames either way are allowed, which is
    // 80 of the 2000 steps.
    EXPECT_NEAR(target, 1875, 100) << "the thumb goes to the click, not a page step from the start";
    EXPECT_EQ(media->commands[2], "play MCI");
}

// Uses no fixture, since the file has to be handed to startPlayer itself. The blanks around the
// name are trimmed, while the one inside it stays.
TEST(PlayerStartupFile, FirstActivationPlaysTheFileGivenAtStart)
{
    zelko::testing::installScriptedDialogs();
    auto& media = zelko::testing::installRecordingMedia();
    auto mixer = std::make_shared<platform::MemoryMixer::State>();
    platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
    for (const std::string file : {"", "  /m/start clip.mp3 "}) {
        state() = PlayerState{};
        media.commands.clear();
        tk::Window* main = startPlayer(zelko::testing::testApp(), {file});
        // The file is played on the window's first activation, which arrives as an event, so the
        // queue has to run before anything can be checked.
        zelko::testing::pumpEvents(50);
        if (file.empty()) {
            EXPECT_TRUE(media.commands.empty());
            EXPECT_EQ(main->control("标签5").caption(), "尚未打开任何文件");
        } else {
            ASSERT_FALSE(media.commands.empty()) << "the first activation never came";
            // The open is the very first command here: no "close all" comes before it, unlike with
            // the open button.
            EXPECT_EQ(media.commands[0], "open \"/m/start clip.mp3\" type MPEGVideo Alias MCI parent 0 style 1073741824");
            EXPECT_EQ(main->control("标签5").caption(), "正在播放文件");
        }
        // Each round starts a player of its own, so this window has to go before the next one is
        // made.
        tk::destroyWindow(main);
    }
    platform::setMixerOpener({});
    platform::setMediaEngine(nullptr);
}

}  // namespace
