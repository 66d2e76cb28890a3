// The real engine when the world changes under a playing file: the sound
// server dies and comes back, the file is deleted, cut short or its file
// system unmounted, the window the picture is drawn in is destroyed, the
// sound sink closes while a decoder thread asks it for its formats. Every
// command must still answer, and closing must always return.

#include "platform/media.h"
#include "platform/media_sinks.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

// After the test framework: Xlib's macros would clash with its names.
#include "tests/support/drawing_display.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Reply {
    int code;
    std::string text;
};

// A command that does not come back within its deadline is the fault these
// tests look for; the process cannot go on past it.
Reply mci(const std::string& command, int seconds = 15)
{
    auto answer = std::async(std::launch::async, [command] {
        char buffer[128] = "";
        const int code = mciSendString(command, buffer, sizeof buffer, 0);
        return Reply{code, buffer};
    });
    if (answer.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "'%s' did not answer within %d s\n", command.c_str(), seconds);
        std::_Exit(1);
    }
    return answer.get();
}

long long position() { return std::atoll(mci("status F position").text.c_str()); }

bool pollFor(const std::function<bool()>& done, int ms)
{
    const auto until = Clock::now() + milliseconds(ms);
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return done();
}

// Either the device plays on, its position moving, or it has stopped for good
// (the end or a broken stream) and says so; nothing in between for long.
void expectPlaysOnOrStops(const char* after)
{
    long long last = position();
    const bool settled = pollFor(
        [&] {
            const std::string mode = mci("status F mode").text;
            const long long now = position();
            const bool moving = mode == "playing" && now > last;
            last = now;
            return moving || (mode != "playing" && !mode.empty());
        },
        8000);
    EXPECT_TRUE(settled) << after << ": still says playing, position stuck at " << last;
}

// A stream that lost its data must come to an end (or a break) within its own
// length, never read as playing on, and never past its length.
void expectComesToAnEnd(const char* after)
{
    const long long length = std::atoll(mci("status F length").text.c_str());
    long long furthest = 0;
    const bool ended = pollFor(
        [&] {
            furthest = std::max(furthest, position());
            return mci("status F mode").text != "playing";
        },
        15000);
    EXPECT_TRUE(ended) << after << ": still playing, at " << furthest << " of " << length;
    EXPECT_LE(furthest, length) << after;
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class MediaFaults : public ::testing::Test {
protected:
    static fs::path dir;
    static bool ready;

    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/zelko-media-faults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Six seconds each, long enough for a fault in the middle.
        ready = run("gst-launch-1.0 -q audiotestsrc num-buffers=150 samplesperbuffer=1764 ! "
                    "audio/x-raw,rate=44100,channels=2 ! wavenc ! filesink location=" + (dir / "tone.wav").string()) == 0 &&
                run("gst-launch-1.0 -q videotestsrc num-buffers=150 ! video/x-raw,width=320,height=240,framerate=25/1 ! "
                    "avenc_mpeg4 ! avimux ! filesink location=" + (dir / "bars.avi").string()) == 0;
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    void SetUp() override { ASSERT_TRUE(ready) << "the clips could not be made"; }
    void TearDown() override { mci("close all"); }

    // A copy the test may damage.
    static fs::path copyOf(const char* name, const fs::path& into)
    {
        const fs::path copy = into / (std::string("copy-") + name);
        fs::copy_file(dir / name, copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    static void openAndPlay(const fs::path& file, std::uintptr_t parent = 0)
    {
        std::string command = "open \"" + file.string() + "\" alias F";
        if (parent) command += " parent " + std::to_string(parent);
        ASSERT_EQ(mci(command).code, 0);
        ASSERT_EQ(mci("play F").code, 0);
        ASSERT_TRUE(pollFor([] { return position() > 300; }, 5000)) << "never started playing";
    }
};

fs::path MediaFaults::dir;
bool MediaFaults::ready = false;

// A sound server of the test's own, so killing it disturbs no other test.
class SoundServer {
public:
    explicit SoundServer(fs::path runtime) : runtime_(std::move(runtime)) {}
    ~SoundServer() { kill(); }
    std::string address() const { return "unix:" + (runtime_ / "native").string(); }

    bool start()
    {
        const std::string socket = "module-native-protocol-unix auth-anonymous=1 socket=" + (runtime_ / "native").string();
        const std::string runtimeVar = "XDG_RUNTIME_DIR=" + runtime_.string();
        std::vector<std::string> args = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                         "--use-pid-file=no", "-L", socket, "-L",
                                         "module-null-sink sink_name=faults", "-L", "module-always-sink"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(*e);
        env.push_back(const_cast<char*>(runtimeVar.c_str()));
        env.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawnp(&pid_, "pulseaudio", &quiet, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&quiet);
        if (failed) return false;
        return pollFor([&] { return run("pactl -s " + address() + " info") == 0; }, 10000);
    }

    void kill()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    fs::path runtime_;
    pid_t pid_ = 0;
};

TEST_F(MediaFaults, SoundServerKilledAndRestartedWhilePlaying)
{
    const fs::path runtime = dir / "pulse";
    fs::create_directories(runtime);
    SoundServer server(runtime);
    if (!server.start()) {
        if (std::getenv("ZELKO_REQUIRE_PULSE")) FAIL() << "could not start a sound server";
        GTEST_SKIP() << "no sound server to start";
    }
    setenv("PULSE_SERVER", server.address().c_str(), 1);
    openAndPlay(dir / "tone.wav");

    server.kill();
    expectPlaysOnOrStops("with the server gone");
    ASSERT_TRUE(server.start());
    expectPlaysOnOrStops("with the server back");
    // Whichever way it went, playing from the start carries on on the server that came back.
    ASSERT_EQ(mci("seek F to start").code, 0);
    ASSERT_EQ(mci("play F").code, 0);
    EXPECT_TRUE(pollFor([] { return position() > 300 && mci("status F mode").text == "playing"; }, 5000));
    EXPECT_EQ(mci("close F").code, 0);

    // And a new file opens and plays there.
    openAndPlay(dir / "tone.wav");
    EXPECT_EQ(mci("close F").code, 0);
    unsetenv("PULSE_SERVER");
}

TEST_F(MediaFaults, FileDeletedOrCutShortWhilePlaying)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"deleted", [](const fs::path& f) { fs::remove(f); }},
        {"cut to nothing", [](const fs::path& f) { fs::resize_file(f, 0); }},
        {"cut to its header", [](const fs::path& f) { fs::resize_file(f, 100); }},
    };
    for (const auto& c : cases) {
        for (const char* clip : {"tone.wav", "bars.avi"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + clip);
            const fs::path file = copyOf(clip, dir);
            openAndPlay(file);
            c.damage(file);
            expectComesToAnEnd(c.what);
            EXPECT_EQ(mci("close F").code, 0);
        }
    }
}

// Needs root for the mount; a lazy unmount is what pulling a disk with an
// open file looks like to the process: the name is gone, the open file stays.
TEST_F(MediaFaults, DiskUnmountedWhilePlaying)
{
    const fs::path mountPoint = dir / "disk";
    fs::create_directories(mountPoint);
    if (geteuid() != 0 || mount("zelko-faults", mountPoint.c_str(), "tmpfs", 0, "size=16m") != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    const fs::path file = copyOf("bars.avi", mountPoint);
    openAndPlay(file);
    ASSERT_EQ(umount2(mountPoint.c_str(), MNT_DETACH), 0);
    EXPECT_FALSE(fs::exists(file));
    expectComesToAnEnd("unmounted");
    EXPECT_EQ(mci("close F").code, 0);
}

// A plain 320x240 window, mapped, for the sink to draw in.
Window shownWindow(Display* display)
{
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 10, 10, 320, 240, 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

TEST_F(MediaFaults, VideoWindowDestroyedUnderTheSink)
{
    Display* display = zelko::testing::drawingDisplay();
    if (!display) GTEST_SKIP() << "no X display";
    const Window window = shownWindow(display);
    openAndPlay(dir / "bars.avi", window);
    ASSERT_EQ(mci("put F window at 0 0 320 240").code, 0);

    XDestroyWindow(display, window);
    XSync(display, False);
    expectPlaysOnOrStops("window destroyed");
    // Commands that reach the sink still answer.
    mci("put F window at 0 0 160 120");
    mci("pause F");
    mci("play F");
    EXPECT_EQ(mci("close F").code, 0);

    // The process is still sound enough to draw a new file in a new window.
    const Window second = shownWindow(display);
    openAndPlay(dir / "bars.avi", second);
    EXPECT_EQ(mci("close F").code, 0);
    XDestroyWindow(display, second);
    XSync(display, False);
}

// A damaged Ogg file (kept from a damaged-media run) that fails to open just
// as the engine links its pads: stopping it there deadlocks inside the engine.
// Each open still answers within the open's limit, and close returns.
TEST_F(MediaFaults, ABrokenStreamWhoseStopDeadlocksStillAnswers)
{
    const std::string file = std::string(ZELKO_FAULT_FIXTURES) + "/stop-deadlock.ogv";
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto began = Clock::now();
        EXPECT_NE(mci("open \"" + file + "\" alias F", 12).code, 0) << "the broken file opened";
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(10)) << "attempt " << attempt;
        EXPECT_EQ(mci("close all", 10).code, 0);
    }
}

// A decoder thread still autoplugging asks the sound sink for its formats
// while the sink is closed under it, as when a file is given up mid-open:
// each answer must find the sink's sound-server thread still there.
TEST_F(MediaFaults, FormatQueriesWhileTheSoundSinkClosesFindItsThreadAlive)
{
    ASSERT_TRUE(media::gstReady());
    const gst::Element sink = media::makeAudioSink(nullptr);
    ASSERT_TRUE(sink);
    if (std::string(G_OBJECT_TYPE_NAME(sink.get())) != "GstPulseSink") {
        if (std::getenv("ZELKO_REQUIRE_PULSE")) FAIL() << "no sound server answered";
        GTEST_SKIP() << "no sound server answers";
    }
    const gst::Pad pad(gst_element_get_static_pad(sink.get(), "sink"));
    std::atomic<bool> done{false};
    std::atomic<long> queries{0};
    const auto ask = [&] {
        while (!done) {
            if (GstCaps* caps = gst_pad_query_caps(pad.get(), nullptr)) gst_caps_unref(caps);
            ++queries;
        }
    };
    std::thread asker(ask), secondAsker(ask);
    const int rounds = 400;
    int opened = 0;
    for (int i = 0; i < rounds; ++i) {
        opened += gst_element_set_state(sink.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(sink.get(), GST_STATE_NULL);
    }
    done = true;
    asker.join();
    secondAsker.join();
    EXPECT_EQ(opened, rounds) << "the sink did not reach the sound server each time";
    EXPECT_GT(queries.load(), rounds) << "too few queries raced the closes";
}

}  // namespace
}  // namespace platform
