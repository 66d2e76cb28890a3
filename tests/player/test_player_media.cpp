// The player on the real media engine, offscreen (the video goes to a fake
// sink), over clips made from test sources.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/mixer.h"
#include "platform/files.h"
#include "platform/media.h"
#include "player/forms.h"
#include "player/playback.h"
#include "player/playlist.h"
#include "player/shell.h"
#include "player/state.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_mixer.h"

using namespace zelvora;
namespace fs = std::filesystem;

namespace {

// Starts the player afresh for each test with scripted dialogs and an in-memory mixer, while the
// two clips are made once and shared by the suite. Tests drive it as a user would, clicking
// controls and reading captions, and look into state() only for what no control shows.
class PlayerOnEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps two runs on one machine out of each other's folder.
        dir = fs::temp_directory_path() / ("zelvora-media-" + std::to_string(::getpid()));
        fs::create_directories(dir / "带 空格 的文件夹");
        // The path goes in single quotes because its folder and name hold spaces. The lone 2 after
        // it is the script's argument, and the length label is later expected to read two seconds;
        // the 2 joined to the arrow is the shell's stderr.
        const std::string make = std::string(ZELKO_SOURCE_DIR) + "/scripts/make-media ";
        clip = (dir / "带 空格 的文件夹" / "短片 一.mp3").string();
        ASSERT_EQ(std::system((make + "'" + clip + "' 2 2>/dev/null").c_str()), 0);
        video = (dir / "clip.mp4").string();
        ASSERT_EQ(std::system((make + "'" + video + "' 2 2>/dev/null").c_str()), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override
    {
        // The doubles and the blank state must be in place before startPlayer. state() outlives a
        // test, so without the reset one test's open file would carry into the next.
        dialogs = &zelko::testing::installScriptedDialogs();
        platform::setMediaEngine(nullptr);  // the real one
        auto mixer = std::make_shared<platform::MemoryMixer::State>();
        // The lambda holds the shared state by value, so each mixer it opens sees the same
        // settings, and the state lives on after this function returns.
        platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
        state() = PlayerState{};
        main = startPlayer(zelko::testing::testApp());
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed on a null window, and a test may have closed the
        // window itself; both cases must skip the destroy.
        if (main && !main->destroyed()) tk::destroyWindow(main);
        platform::setMixerOpener({});
    }
    void open(const std::string& file)
    {
        // The name is queued before the click because the dialog takes its answer during it.
        // Callers read the status right after this returns, without pumping events.
        dialogs->files.push_back(file);
        main->control("图形按钮2").click();
    }
    std::string status() { return main->control("标签5").caption(); }

    static inline fs::path dir;
    static inline std::string clip;
    static inline std::string video;
    // Borrowed from the installer of the doubles; the fixture never deletes it.
    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    tk::Window* main = nullptr;
};

TEST_F(PlayerOnEngine, PlaysToTheEndAndResets)
{
    open(clip);  // spaces and Chinese in the folder and the name
    ASSERT_EQ(status(), "正在播放文件");
    EXPECT_EQ(main->control("标签4").caption(), "0小时0分钟2秒");
    bool moved = false;
    // The limit counts pumped time, 8000 ms for a two-second clip, so a player that never reaches
    // the end fails the test instead of hanging it.
    for (int waited = 0; waited < 8000 && status() == "正在播放文件"; waited += 50) {
        zelko::testing::pumpEvents(50);
        // Latched during play, since the bar is back at 1 once the clip ends and a later look
        // would miss the movement.
        moved = moved || main->control("滑块条1").position() > 1;
    }
    EXPECT_TRUE(moved) << "the seek bar never followed the position";
    EXPECT_EQ(status(), "尚未打开任何文件");
    EXPECT_EQ(main->control("标签2").caption(), "00:00:00");
    EXPECT_EQ(main->control("滑块条1").position(), 1);
    EXPECT_EQ(state().playing, Playing::No);
}

TEST_F(PlayerOnEngine, FilesThatCannotPlayLeaveNothingOpen)
{
    fs::create_directories(dir / "x.avi");
    std::ofstream(dir / "empty.mp3").flush();
    std::ofstream(dir / "x.mp4") << "this is only text\n";
    {
        std::ifstream in(video, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(dir / "cut.mp4", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    for (const fs::path& bad : {dir / "missing.mp3", fs::path(), dir / "x.avi", dir / "empty.mp3", dir / "x.mp4",
                                dir / "cut.mp4"}) {
        // A good clip is playing before each bad one is tried, so the checks below also prove that
        // the failed open left nothing of the earlier file running.
        open(clip);
        ASSERT_EQ(status(), "正在播放文件");
        if (bad.empty()) {
            // No dialog returns an empty name; the open itself must still refuse one.
            platform::mciSendString("close all", nullptr, 0, 0);
            // Cleared after the close, so that openAndPrepare meets an empty name with no dialog
            // involved.
            state().currentFile.clear();
            openAndPrepare();
        } else {
            open(bad.string());
        }
        EXPECT_EQ(status(), "无媒体...请载入信息") << bad;
        EXPECT_NE(state().lastMciResult, 0) << bad;
        EXPECT_EQ(state().playing, Playing::No) << bad;
        EXPECT_EQ(main->control("时钟1").interval(), 0) << bad;
    }
}

// Whatever holds the sound, cover art and all, no picture window opens;
// sound opened while a video plays closes the video's. Play after stop
// plays the stopped file again from its start.
TEST_F(PlayerOnEngine, SoundNeverOpensThePictureWindowAndPlayAfterStopPlaysAgain)
{
    const std::string tone = "audiotestsrc num-buffers=60 ! audioconvert ! ";
    const struct {
        const char* name;
        // A "{}" marks where the output file goes. Only the cover clip needs it: two branches feed
        // its muxer, so the sink cannot simply be added at the end.
        std::string encode;
    } sounds[] = {
        {"tone.ogg", tone + "vorbisenc ! oggmux"},
        {"tone.opus", tone + "audioresample ! opusenc ! oggmux"},
        {"tone.flac", tone + "flacenc"},
        {"tone.wav", tone + "wavenc"},
        {"cover.m4a", "videotestsrc num-buffers=1 ! video/x-raw,width=200,height=200,framerate=1/1 ! jpegenc ! "
                      "qtmux name=m ! filesink location={} " + tone + "avenc_aac ! m."},
    };
    tk::Window* picture = videoWindow();
    for (const auto& sound : sounds) {
        const std::string path = (dir / sound.name).string();
        std::string pipeline = sound.encode;
        if (const auto at = pipeline.find("{}"); at != std::string::npos) pipeline.replace(at, 2, "'" + path + "'");
        else pipeline += " ! filesink location='" + path + "'";
        ASSERT_EQ(std::system(("gst-launch-1.0 -q " + pipeline + " >/dev/null 2>&1").c_str()), 0) << pipeline;
        // The video brings the window up first, so the first sound must close it; the second open
        // then puts sound over sound, where the window must stay closed.
        open(video);
        ASSERT_TRUE(picture->visible()) << "the video shows its window";
        open(path);
        EXPECT_EQ(status(), "正在播放文件") << sound.name;
        EXPECT_FALSE(picture->visible()) << sound.name << " left a picture window open";
        open(path);
        EXPECT_FALSE(picture->visible()) << sound.name << " opened alone";
    }

    main->control("图形按钮7").click();
    ASSERT_EQ(status(), "尚未打开任何文件");
    EXPECT_EQ(main->control("标签4").caption(), "0小时0分0秒");
    // The file stopped is the loop's last, cover.m4a, so play must find it again without a dialog.
    main->control("图形按钮5").click();
    EXPECT_EQ(status(), "正在播放文件");
    EXPECT_EQ(state().playing, Playing::Yes);
    char position[128] = {};
    // The code is checked because a call that wrote nothing would leave the zeroed buffer reading
    // as position 0, which passes the next check.
    EXPECT_EQ(platform::mciSendString("status MCI position", position, sizeof position, 0), 0);
    EXPECT_LT(std::atoi(position), 500) << "not from its start";
    EXPECT_NE(main->control("标签4").caption(), "0小时0分0秒");
}

// Reads the media-command log: one line per command, "command<TAB>code<TAB>reply".
std::vector<std::pair<std::string, int>> readMediaLog(const fs::path& log)
{
    std::vector<std::pair<std::string, int>> out;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // atoi stops at the second tab, so "play MCI", tab, 0, tab, reply gives the pair "play
        // MCI" and 0. A missing log gives an empty list.
        out.push_back({line.substr(0, tab), std::atoi(line.c_str() + tab + 1)});
    }
    return out;
}

// The files opened and the plays, in order, with their codes: "open NAME 0", "play 0".
std::vector<std::string> opensAndPlays(const fs::path& log)
{
    std::vector<std::string> out;
    for (const auto& [command, code] : readMediaLog(log)) {
        if (command.rfind("open \"", 0) == 0) {
            // The name starts at index 6, just past the opening quote. With "/tmp/a b.mp3" the
            // closing quote is at 18, so 18 - 6 = 12 characters are taken and "a b.mp3" is listed.
            // A zero code adds nothing to the name.
            const auto end = command.find("\" type ");
            out.push_back("open " + fs::path(command.substr(6, end - 6)).filename().string() + (code ? " failed" : ""));
        } else if (command == "play MCI") {
            out.push_back(code ? "play failed" : "play");
        }
    }
    return out;
}

TEST_F(PlayerOnEngine, SequentialPlayOpensEachEntryInTurnAndSkipsABrokenOne)
{
    const fs::path log = dir / "sequence.log";
    const fs::path broken = dir / "broken.mp3";
    std::ofstream(broken) << "not a sound at all\n";
    setenv("ZELKO_MCI_LOG", log.c_str(), 1);
    tk::Window* playlist = playlistWindow();
    for (const std::string& f : {clip, broken.string(), video}) {
        dialogs->files.push_back(f);
        playlist->control("按钮1").click();
    }
    playlist->control("按钮4").click();
    for (int waited = 0; waited < 20000 && sequenceRunning(); waited += 50) zelko::testing::pumpEvents(50);
    EXPECT_FALSE(sequenceRunning());
    // The broken entry shows a failed open with no play after it, and the next entry still opens.
    EXPECT_EQ(opensAndPlays(log),
              (std::vector<std::string>{"open 短片 一.mp3", "play", "open broken.mp3 failed", "open clip.mp4", "play"}));
    EXPECT_EQ(status(), "尚未打开任何文件") << "the last entry played to its end";

    // The stop button ends the sequence: nothing opens after it, even once the
    // first entry's length has long passed.
    fs::remove(log);
    // The list still holds its three entries, so this starts again from the first; with the old
    // log removed, only this second run is counted.
    playlist->control("按钮4").click();
    ASSERT_EQ(status(), "正在播放文件");
    main->control("图形按钮7").click();
    EXPECT_FALSE(sequenceRunning());
    // Longer than the two-second clip, so an advance left pending by the stop would show up in the
    // log as another open.
    zelko::testing::pumpEvents(3000);
    unsetenv("ZELKO_MCI_LOG");
    EXPECT_EQ(opensAndPlays(log), (std::vector<std::string>{"open 短片 一.mp3", "play"}));
    EXPECT_EQ(status(), "尚未打开任何文件");
}

TEST_F(PlayerOnEngine, EntriesFoundBySearchPlayWhateverTheirNames)
{
    // Each name holds something a command line or a text conversion could lose.
    const fs::path folder = dir / "odd names";
    fs::create_directories(folder);
    // The last name is not valid UTF-8. The space after its second byte also ends the hex escape,
    // which would otherwise swallow the b.
    const std::vector<std::string> names{"it's \"quoted\".mp3", "new\nline.mp3", "\xff\xfe bytes.mp3"};
    for (const auto& name : names) fs::copy_file(clip, folder / name);
    setenv("ZELKO_DRIVE_Q", dir.c_str(), 1);
    // The map is reset after the variable changes, here and again at the end, so that Q: leads to
    // the test folder now and not in later tests.
    platform::resetDriveMap();
    tk::Window* playlist = playlistWindow();
    playlist->control("目录框1").setPath("Q:\\odd names");
    playlist->control("按钮3").click();
    ASSERT_EQ(playlist->control("选择列表框1").count(), 3);
    playlist->control("按钮4").click();
    // Which files were open, in turn, and whether each was seen playing.
    std::vector<std::string> played;
    for (int waited = 0; waited < 30000 && sequenceRunning(); waited += 50) {
        // A file is noted only while playing and only when it differs from the last one noted, so
        // many 50 ms polls of one entry give a single line.
        if (state().playing == Playing::Yes && (played.empty() || played.back() != state().currentFile))
            played.push_back(state().currentFile);
        zelko::testing::pumpEvents(50);
    }
    unsetenv("ZELKO_DRIVE_Q");
    platform::resetDriveMap();
    EXPECT_FALSE(sequenceRunning());
    // Listed in reverse of the order found.
    std::vector<std::string> expected;
    for (const auto& name : {names[2], names[1], names[0]}) expected.push_back((folder / name).string());
    EXPECT_EQ(played, expected);
}

}  // namespace
