// The mixer against a real sound server with a null sink (the one the test
// environment runs), checked from the outside with pactl.

#include "platform/mixer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// Drives the PulseAudio and ALSA mixer backends and compares their answers with what pactl sees on
// the server. The fixture tests work on the default sink of the running server and put back the
// choice of default sink afterwards. The private-server tests launch a pulseaudio of their own, so
// that it can be killed, frozen and started again while one mixer object stays open. Mixer volumes
// run from 0 to 65535 while the server counts 65536 as 100 %, so a volume set as a percentage is
// compared with a tolerance of 1.
extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A status of -1 means the command could not be launched. Otherwise it is the wait status from
// pclose, not the bare exit code: an exit code of 1 shows as 256, so callers only compare it with
// 0.
struct Command {
    int status = -1;
    std::string output;
};

// The shell merges stderr into the output, so failure messages can show what the tool complained
// about. Reading goes on to the end of the output before pclose waits for the command.
Command run(const std::string& command) {
    Command result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
    result.status = pclose(pipe);
    return result;
}

void pactl(const std::string& args) {
    const Command c = run("pactl " + args);
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    ASSERT_EQ(c.status, 0) << "pactl " << args << ": " << c.output;
}

// The default sink's volume as pactl reports it: the raw value of the first
// channel and its percentage.
struct ServerVolume {
    // Both fields keep -1 when pactl fails or its output does not match, a value no expectation in
    // these tests accepts.
    long raw = -1;
    long percent = -1;
};

ServerVolume defaultSinkVolume() {
    const Command c = run("pactl get-sink-volume @DEFAULT_SINK@");
    std::smatch m;
    ServerVolume v;
    // Takes the first colon that is followed by a number, so "front-left: 32768 /  50% / ..."
    // gives raw 32768 and percent 50. The words before it and the later channels are passed over.
    static const std::regex pattern(R"(:\s*(\d+)\s*/\s*(\d+)%)");
    if (c.status == 0 && std::regex_search(c.output, m, pattern)) {
        v.raw = std::stol(m[1]);
        v.percent = std::stol(m[2]);
    }
    return v;
}

long elapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - since).count();
}

class PulseMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs; that is why it
        // checks for an empty originalSink.
        if (run("pactl info").status != 0) GTEST_SKIP() << "no sound server running";
        const Command c = run("pactl get-default-sink");
        // The trailing newline has to go, because the name is pasted into the middle of later
        // shell commands, where a newline would end the command early.
        originalSink = c.output.substr(0, c.output.find('\n'));
    }
    void TearDown() override {
        if (!originalSink.empty()) run("pactl set-default-sink " + originalSink);
        setMixerOpener({});
    }
    std::string originalSink;
};

TEST_F(PulseMixerTest, ReadsTheDefaultSink) {
    auto mixer = openPulseMixer();
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(mixer->hasSpeakers());
    struct Case {
        const char* set;
        // 40% is 26214 of 65535. 150% must be cut to the top of the range, and "3" without a
        // percent sign is a raw server value that stays 3 after scaling.
        long expected;
    } cases[] = {{"40%", std::lround(0.40 * 65535)}, {"0%", 0}, {"100%", 65535}, {"150%", 65535}, {"3", 3}};
    for (const Case& c : cases) {
        // One mixer stays open through all the cases, so each read has to notice a change that
        // another client has just made.
        pactl(std::string("set-sink-volume @DEFAULT_SINK@ ") + c.set);
        std::uint32_t value = 0;
        ASSERT_TRUE(mixer->readVolume(value)) << c.set;
        EXPECT_NEAR(static_cast<long>(value), c.expected, 1) << c.set;
    }
}

TEST_F(PulseMixerTest, WritesReachTheServerAndReadBackExactly) {
    auto mixer = openPulseMixer();
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(mixer->writeVolume(32768));
    EXPECT_EQ(defaultSinkVolume().percent, 50);
    // Both ends, their neighbours and values in between, where a lossy conversion between the
    // 65535 and 65536 scales would show. There is no tolerance here: what was written must come
    // back.
    for (std::uint32_t v : {0u, 1u, 12345u, 32767u, 65534u, 65535u}) {
        ASSERT_TRUE(mixer->writeVolume(v)) << v;
        std::uint32_t back = 0;
        ASSERT_TRUE(mixer->readVolume(back)) << v;
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(defaultSinkVolume().raw, 65536);  // the last write, 65535, is 100 %
}

TEST_F(PulseMixerTest, FollowsAChangedDefaultSink) {
    const Command load = run("pactl load-module module-null-sink sink_name=zelko_second norewinds=1");
    ASSERT_EQ(load.status, 0) << load.output;
    // load-module prints the index of the new module, which is needed to unload exactly that one
    // at the end.
    const std::string module = load.output.substr(0, load.output.find('\n'));
    auto mixer = openPulseMixer();
    ASSERT_NE(mixer, nullptr);

    // The two sinks get different volumes before the switch, so the value read tells which sink
    // answered: about 52428 for 80%, 16384 for 25%.
    pactl("set-sink-volume " + originalSink + " 80%");
    pactl("set-sink-volume zelko_second 25%");
    pactl("set-default-sink zelko_second");
    std::uint32_t value = 0;
    // From here on the checks are EXPECTs, so that a mismatch still reaches the unload and the
    // extra sink does not linger on the server.
    EXPECT_TRUE(mixer->readVolume(value));
    EXPECT_NEAR(static_cast<long>(value), std::lround(0.25 * 65535), 1);
    EXPECT_TRUE(mixer->writeVolume(65535));
    EXPECT_EQ(defaultSinkVolume().percent, 100);

    pactl("set-default-sink " + originalSink);
    // Still 80%, which also shows that the full-volume write above went to the second sink alone.
    EXPECT_TRUE(mixer->readVolume(value));
    EXPECT_NEAR(static_cast<long>(value), std::lround(0.80 * 65535), 1);
    run("pactl unload-module " + module);
}

TEST_F(PulseMixerTest, SystemDeviceThroughTheMixerCalls) {
    MixerHandle h = 0;
    ASSERT_EQ(mixerOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
    MixerLine line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    ASSERT_EQ(mixerGetLineInfo(h, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);

    // 16384 of 65535 is 25 %, the figure pactl has to show after the set call.
    std::uint32_t block = 16384;
    MixerControlDetails d;
    d.dwControlID = kVolumeControlId;
    d.cChannels = 1;
    d.cbDetails = sizeof block;
    // The details point at block: the set call takes the volume from it, and the later get call,
    // given the same structure, overwrites it in place.
    d.paDetails = &block;
    ASSERT_EQ(mixerSetControlDetails(h, &d, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(defaultSinkVolume().percent, 25);
    pactl("set-sink-volume @DEFAULT_SINK@ 60%");
    ASSERT_EQ(mixerGetControlDetails(h, &d, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_NEAR(static_cast<long>(block), std::lround(0.60 * 65535), 1);
}

TEST_F(PulseMixerTest, AlsaControlOverTheServer) {
    // The sound server's ALSA plugin gives a card whose Master is the default
    // sink: a real simple-mixer control to drive the ALSA backend with.
    auto mixer = openAlsaMixer("pulse", "Master");
    ASSERT_NE(mixer, nullptr);
    pactl("set-sink-volume @DEFAULT_SINK@ 40%");
    std::uint32_t value = 0;
    ASSERT_TRUE(mixer->readVolume(value));
    EXPECT_NEAR(static_cast<long>(value), std::lround(0.40 * 65535), 1);
    // Half of the range, written through ALSA, has to arrive as 50 % on the server's own default
    // sink.
    ASSERT_TRUE(mixer->writeVolume(32768));
    EXPECT_EQ(defaultSinkVolume().percent, 50);

    // A missing control on a good card and a missing card both give null at opening, rather than a
    // mixer whose calls fail later.
    EXPECT_EQ(openAlsaMixer("pulse", "No Such Control"), nullptr);
    EXPECT_EQ(openAlsaMixer("zelko_no_such_card", "Master"), nullptr);
}

TEST(PulseMixerNoServer, OpenFailsQuickly) {
    const char* previous = std::getenv("PULSE_SERVER");
    // The text is copied because the setenv below may invalidate the pointer from getenv. The
    // optional keeps an unset variable apart from one set to an empty string.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("PULSE_SERVER", "unix:/nonexistent", 1);
    const auto start = Clock::now();
    auto mixer = openPulseMixer();
    const long took = elapsedMs(start);
    // The environment is restored before the expectations, and the time is taken before that, so
    // neither outcome affects later tests or the measurement.
    if (saved)
        setenv("PULSE_SERVER", saved->c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
    EXPECT_EQ(mixer, nullptr);
    EXPECT_LT(took, 1000);
}

// A sound server of the test's own on a private socket, so that it can be
// killed and started again without disturbing anyone else.
class PrivateServer {
public:
    PrivateServer() {
        // mkdtemp writes the final name into this array, so it must be writable. If it fails, dir_
        // stays empty and start() refuses to run.
        char pattern[] = "/tmp/zelko-pulse-XXXXXX";
        if (mkdtemp(pattern) != nullptr) dir_ = pattern;
    }
    ~PrivateServer() {
        // The server has to be gone before its folder, which holds its socket, is removed.
        stop();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // Must name the same socket path that start() hands to the protocol module. It stays the same
    // across restarts, so an open mixer can find the new server.
    std::string address() const { return "unix:" + dir_ + "/native"; }

    // Launches the server and returns true only once a client has got an answer. After a probe
    // timeout it returns false but keeps pid_, so stop() can still end the process.
    bool start() {
        if (dir_.empty()) return false;
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            // rfind with position 0 is a prefix test. The inherited values are left out so that
            // each of the two variables occurs once, with the private folder as its value.
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("HOME=", 0) != 0) env.push_back(entry);
        }
        // With -n the default startup script is not loaded, so the server has just these two
        // modules and the null sink is its only sink. Anonymous access spares clients the
        // authentication cookie.
        std::vector<std::string> args = {
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
            "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + dir_ + "/native",
            "-L", "module-null-sink sink_name=private norewinds=1"};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not be changed before the
        // spawn. The same holds for env and envp, and both lists need the closing null.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawnp returns the error number itself. On failure the content of pid_ is
        // unspecified, so it is set back to -1 for signal() and stop().
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        // Up once a client gets through.
        const std::string probe = "PULSE_SERVER=" + address() + " pactl info >/dev/null 2>&1";
        // Up to 100 probes with 50 ms between them give the server at least five seconds.
        for (int i = 0; i < 100; ++i) {
            if (std::system(probe.c_str()) == 0) return true;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    }

    void signal(int sig) {
        // The guard matters: kill with a pid of -1 would signal every process the user may signal.
        if (pid_ > 0) kill(pid_, sig);
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGCONT);
        kill(pid_, SIGKILL);
        // Collects the dead child, so when stop() returns the process is really gone. Clearing
        // pid_ afterwards makes a second call, such as the one from the destructor, do nothing.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::string dir_;
    pid_t pid_ = -1;
};

TEST(PulseMixerPrivateServer, FailsWhileTheServerIsGoneAndRecovers) {
    if (run("command -v pulseaudio").status != 0) GTEST_SKIP() << "no sound server program";
    PrivateServer server;
    ASSERT_TRUE(server.start());
    auto mixer = openPulseMixer(server.address().c_str());
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(mixer->writeVolume(20000));
    std::uint32_t value = 0;
    ASSERT_TRUE(mixer->readVolume(value));
    EXPECT_EQ(value, 20000u);

    server.stop();
    // A poll keeps calling while the server is away: every call fails, fast.
    const auto outage = Clock::now();
    // 1200 ms spans more than two half-second reconnect intervals, so the loop meets calls that
    // try to reconnect as well as calls between the tries.
    while (elapsedMs(outage) < 1200) {
        const auto start = Clock::now();
        // 7 is a marker: a failed read must leave the caller's value alone, which is checked after
        // the loop.
        value = 7;
        EXPECT_FALSE(mixer->readVolume(value));
        EXPECT_FALSE(mixer->writeVolume(30000));
        // Well under the connect timeout (1 s) that a blocking call would wait out.
        EXPECT_LT(elapsedMs(start), 800);
        std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_EQ(value, 7u);

    ASSERT_TRUE(server.start());
    // Within one reconnect interval of the last attempt the backend is back.
    bool back = false;
    const auto restart = Clock::now();
    // Tries are counted rather than time. With 100 ms sleeps, tries at 0 to 400 ms may fail and
    // the one at 500 ms succeeds, which makes five failures; the limit of six leaves one to spare.
    int failedTries = 0;
    while (!back && elapsedMs(restart) < 5000) {
        back = mixer->writeVolume(40000);
        if (!back) {
            ++failedTries;
            std::this_thread::sleep_for(milliseconds(100));
        }
    }
    ASSERT_TRUE(back);
    // Reconnects are spaced half a second apart: a few tries 100 ms apart
    // reach the next one, however slowly the machine runs them.
    EXPECT_LE(failedTries, 6);
    ASSERT_TRUE(mixer->readVolume(value));
    EXPECT_EQ(value, 40000u);
}

TEST(PulseMixerPrivateServer, StuckServerDoesNotHoldTheCaller) {
    if (run("command -v pulseaudio").status != 0) GTEST_SKIP() << "no sound server program";
    PrivateServer server;
    ASSERT_TRUE(server.start());
    auto mixer = openPulseMixer(server.address().c_str());
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(mixer->writeVolume(10000));

    // Unlike stop(), this leaves the process and its socket in place: the connection does not look
    // lost, the answers simply never come.
    server.signal(SIGSTOP);
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        std::uint32_t value = 7;
        EXPECT_FALSE(mixer->readVolume(value));
        // A call that waited on the stopped server would hang for good; the
        // budget lets it go after a fifth of a second.
        EXPECT_LT(elapsedMs(start), 1500);
        EXPECT_EQ(value, 7u);
        start = Clock::now();
        EXPECT_FALSE(mixer->writeVolume(30000));
        EXPECT_LT(elapsedMs(start), 1500);
    }
    server.signal(SIGCONT);

    bool back = false;
    const auto resumed = Clock::now();
    std::uint32_t value = 0;
    while (!back && elapsedMs(resumed) < 2000) {
        back = mixer->readVolume(value);
        if (!back) std::this_thread::sleep_for(milliseconds(100));
    }
    ASSERT_TRUE(back);
    // The writes of 30000 that timed out must not take effect later: once resumed, the server
    // still has the 10000 set before the freeze.
    EXPECT_EQ(value, 10000u);
}

TEST(PulseMixerPrivateServer, KeepsTheVolumeUntilTheServerTellsOfAChange) {
    if (run("command -v pulseaudio").status != 0) GTEST_SKIP() << "no sound server program";
    PrivateServer server;
    ASSERT_TRUE(server.start());
    auto mixer = openPulseMixer(server.address().c_str());
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(mixer->writeVolume(20000));
    std::uint32_t value = 0;
    // Reads until the write's own change event has come and been taken.
    const auto settle = Clock::now();
    while (elapsedMs(settle) < 300) {
        ASSERT_TRUE(mixer->readVolume(value));
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(value, 20000u);

    // Nothing changes, so reads never ask: a stopped server cannot hold them.
    server.signal(SIGSTOP);
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        // The marker shows that a read answered from the kept volume really fills in the value.
        value = 7;
        // A read that asked would fail after the call budget (200 ms).
        EXPECT_TRUE(mixer->readVolume(value));
        EXPECT_EQ(value, 20000u);
        EXPECT_LT(elapsedMs(start), 150);
    }
    // The server must run again before the next pactl call, which would otherwise wait for it.
    server.signal(SIGCONT);

    // A change made by someone else arrives as an event and is read afresh.
    const Command c = run("PULSE_SERVER=" + server.address() + " pactl set-sink-volume @DEFAULT_SINK@ 50%");
    ASSERT_EQ(c.status, 0) << c.output;
    const long half = std::lround(0.50 * 65535);
    const auto changed = Clock::now();
    // Ends on a match, a failed read or after two seconds; the expectation below decides which it
    // was. The target is 32768, and the tolerance of 1 covers the rounding of 32767.5.
    while (elapsedMs(changed) < 2000 && mixer->readVolume(value) && std::labs(static_cast<long>(value) - half) > 1)
        std::this_thread::sleep_for(milliseconds(20));
    EXPECT_NEAR(static_cast<long>(value), half, 1);
}


bool readsReady(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    // A time of 0 only looks, without waiting. A timeout gives 0 and an error -1, and both count
    // as not ready.
    return ::poll(&p, 1, ms) == 1;
}

// Reads whenever the descriptor says so, as a sleeping caller would, until it
// has stayed quiet for `quietMs`; false when it never did within two seconds.
bool readUntilQuiet(MixerBackend& mixer, std::uint32_t& value, int quietMs = 300) {
    const auto start = Clock::now();
    while (elapsedMs(start) < 2000) {
        // The time limit is checked only between waits, so a call can last up to quietMs beyond
        // the two seconds.
        if (!readsReady(mixer.changeDescriptor(), quietMs)) return true;
        // Reading is what takes the pending change and lets the descriptor rest. The result is
        // ignored, since only the last value matters to the caller.
        mixer.readVolume(value);
    }
    return false;
}

TEST(PulseMixerPrivateServer, ItsChangeDescriptorWakesForAChangeAndALostServerOnly) {
    if (run("command -v pulseaudio").status != 0) GTEST_SKIP() << "no sound server program";
    PrivateServer server;
    ASSERT_TRUE(server.start());
    auto mixer = openPulseMixer(server.address().c_str());
    ASSERT_NE(mixer, nullptr);
    // Fetched once and used through the outage and the restart, so the mixer has to keep the same
    // descriptor while it reconnects.
    const int fd = mixer->changeDescriptor();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(mixer->writeVolume(20000));
    std::uint32_t value = 0;
    EXPECT_TRUE(readsReady(fd, 0)) << "after a write the volume must be read afresh";
    ASSERT_TRUE(readUntilQuiet(*mixer, value)) << "nothing changes, yet the descriptor never rests";
    EXPECT_EQ(value, 20000u);

    const Command c = run("PULSE_SERVER=" + server.address() + " pactl set-sink-volume @DEFAULT_SINK@ 50%");
    ASSERT_EQ(c.status, 0) << c.output;
    EXPECT_TRUE(readsReady(fd, 2000)) << "a change made by someone else must wake the caller";
    ASSERT_TRUE(readUntilQuiet(*mixer, value));
    EXPECT_NEAR(static_cast<long>(value), std::lround(0.50 * 65535), 1);

    // Gone, the server wakes the caller once; then the reconnects are due in turn.
    server.stop();
    ASSERT_TRUE(readsReady(fd, 2000));
    EXPECT_FALSE(mixer->readVolume(value));
    const auto retry = Clock::now();
    // There is no server to send anything now, so this wake-up has to come from the reconnect
    // timing alone.
    EXPECT_TRUE(readsReady(fd, 2000));
    EXPECT_LT(elapsedMs(retry), 1000) << "the next reconnect is due within its interval";

    ASSERT_TRUE(server.start());
    bool back = false;
    const auto restart = Clock::now();
    // Reads happen only after a wake-up, never on a schedule of the test's own; a read that fails
    // goes back to waiting for the next one.
    while (!back && elapsedMs(restart) < 3000)
        if (readsReady(fd, 1000)) back = mixer->readVolume(value);
    EXPECT_TRUE(back) << "a caller woken only by the descriptor must see the server back";
}

}  // namespace
}  // namespace platform
