// State changes the engine is refused, on the real engine: a sound sink of
// the test's own plays in time with the clock and, when told, refuses one
// change of state, breaks its stream or reports its clock lost. A refused
// change must never be taken for one that was made, and a device that
// could not be stopped, paused or started again must say so and recover.
// One case closes a device from a thread that may start no other.

#include "platform/media.h"
#include "platform/media_pipeline.h"

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the sink does next, each once. -1: nothing.
std::atomic<int> refuseTransition{-1};
std::atomic<bool> breakStream{false};
std::atomic<bool> loseClock{false};

struct RefusingSink {
    GstBaseSink parent;
};
struct RefusingSinkClass {
    GstBaseSinkClass parent_class;
};
G_DEFINE_TYPE(RefusingSink, refusing_sink, GST_TYPE_BASE_SINK)

GstStateChangeReturn refusingChangeState(GstElement* element, GstStateChange transition)
{
    int refused = static_cast<int>(transition);
    if (refuseTransition.compare_exchange_strong(refused, -1)) return GST_STATE_CHANGE_FAILURE;
    return GST_ELEMENT_CLASS(refusing_sink_parent_class)->change_state(element, transition);
}

GstFlowReturn refusingRender(GstBaseSink* sink, GstBuffer*)
{
    if (breakStream.exchange(false)) {
        GST_ELEMENT_ERROR(sink, STREAM, FAILED, ("broken on purpose"), (nullptr));
        return GST_FLOW_ERROR;
    }
    if (loseClock.exchange(false))
        if (GstClock* clock = gst_element_get_clock(GST_ELEMENT(sink))) {
            gst_element_post_message(GST_ELEMENT(sink), gst_message_new_clock_lost(GST_OBJECT(sink), clock));
            gst_object_unref(clock);
        }
    return GST_FLOW_OK;
}

void refusing_sink_class_init(RefusingSinkClass* klass)
{
    static GstStaticPadTemplate sinkPad =
        GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-raw"));
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sinkPad);
    gst_element_class_set_static_metadata(element, "Refusing sink", "Sink/Audio", "Plays nothing, refuses on demand",
                                          "tests");
    element->change_state = refusingChangeState;
    GST_BASE_SINK_CLASS(klass)->render = refusingRender;
}

void refusing_sink_init(RefusingSink*) {}

// Above every sound sink of the machine, so that the engine's automatic
// choice takes it once the sound server does not answer.
gboolean registerRefusingSink(GstPlugin* plugin)
{
    return gst_element_register(plugin, "zelkorefusingsink", GST_RANK_PRIMARY + 100, refusing_sink_get_type());
}

struct Reply {
    int code;
    std::string text;
};

Reply mci(const std::string& command)
{
    char buffer[128] = "";
    const int code = mciSendString(command, buffer, sizeof buffer, 0);
    return {code, buffer};
}

long long position() { return std::atoll(mci("status F position").text.c_str()); }
std::string mode() { return mci("status F mode").text; }

bool pollFor(const std::function<bool()>& done, int ms)
{
    const auto until = Clock::now() + milliseconds(ms);
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return done();
}

class StateChanges : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // No sound server answers here: the engine falls back to the best sink there is.
        setenv("PULSE_SERVER", "unix:/nonexistent/zelko-no-server", 1);
        gst_init(nullptr, nullptr);
        gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "zelkorefusing", "A sink that refuses",
                                   registerRefusingSink, "1.0", "LGPL", "tests", "zelko", "zelko");
        char pattern[] = "/tmp/zelko-state-changes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        const std::string make =
            "gst-launch-1.0 -q audiotestsrc num-buffers=60 samplesperbuffer=1764 ! "
            "audio/x-raw,rate=44100,channels=2 ! wavenc ! filesink location=" +
            (dir / "tone.wav").string();
        ASSERT_EQ(std::system(make.c_str()), 0);  // 2.4 s
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    void TearDown() override
    {
        refuseTransition = -1;
        breakStream = loseClock = false;
        mci("close all");
    }

    static void openAndPlay()
    {
        ASSERT_EQ(mci("open \"" + (dir / "tone.wav").string() + "\" alias F").code, 0);
        ASSERT_EQ(mci("play F").code, 0);
        ASSERT_TRUE(pollFor([] { return position() > 200; }, 5000)) << "never started playing";
    }
    static bool holdsStill(long long at)
    {
        std::this_thread::sleep_for(milliseconds(500));
        return std::llabs(position() - at) < 100;
    }

    static inline fs::path dir;
};

// A change an element refuses returns at once: it must read as refused,
// not as made because it returned in time.
TEST_F(StateChanges, AChangeWithADeadlineTellsARefusalFromADoneChange)
{
    struct Case {
        const char* pipeline;
        media::StateChange result;
    };
    const Case cases[] = {
        {"fakesrc ! fakesink", media::StateChange::Done},
        {"filesrc location=/nonexistent/zelko.wav ! fakesink", media::StateChange::Failed},
    };
    for (const Case& c : cases) {
        GstElement* pipeline = gst_parse_launch(c.pipeline, nullptr);
        ASSERT_NE(pipeline, nullptr) << c.pipeline;
        EXPECT_EQ(media::setStateWithin(pipeline, GST_STATE_PAUSED, milliseconds(5000)), c.result) << c.pipeline;
        EXPECT_EQ(media::setStateWithin(pipeline, GST_STATE_NULL, milliseconds(5000)), media::StateChange::Done);
        gst_object_unref(pipeline);
    }
}

TEST_F(StateChanges, ARefusedPauseLeavesItPlayingAndSaysSo)
{
    openAndPlay();
    refuseTransition = GST_STATE_CHANGE_PLAYING_TO_PAUSED;
    EXPECT_NE(mci("pause F").code, 0);
    EXPECT_EQ(mode(), "playing");
    const long long before = position();
    EXPECT_TRUE(pollFor([&] { return position() > before + 200; }, 3000)) << "it plays on, as it says";
    EXPECT_EQ(mci("pause F").code, 0) << "the next pause is not refused";
    EXPECT_EQ(mode(), "paused");
}

// At the end the device pauses; if that is refused it must not stay running,
// or a seek back would play on while the device says it is stopped.
TEST_F(StateChanges, AnEndWhosePauseIsRefusedStillComesToRest)
{
    openAndPlay();
    refuseTransition = GST_STATE_CHANGE_PLAYING_TO_PAUSED;
    const long long length = std::atoll(mci("status F length").text.c_str());
    ASSERT_TRUE(pollFor([&] { return position() == length; }, 8000));
    ASSERT_EQ(mci("seek F to start").code, 0);
    EXPECT_NE(mode(), "playing");
    EXPECT_TRUE(holdsStill(0)) << "at " << position() << " after a seek to the start";
    EXPECT_EQ(mci("play F").code, 0);
    EXPECT_TRUE(pollFor([] { return position() > 200; }, 3000));
}

// A lost clock is chosen again by pausing and playing; a pipeline that will
// not pause has no clock to run by, and breaks rather than seem to play.
TEST_F(StateChanges, ALostClockThatCannotBeChosenAgainBreaksTheStream)
{
    openAndPlay();
    refuseTransition = GST_STATE_CHANGE_PLAYING_TO_PAUSED;
    loseClock = true;
    EXPECT_TRUE(pollFor([] { return mode() != "playing"; }, 3000)) << "still playing, at " << position();
    ASSERT_EQ(mci("seek F to start").code, 0) << "a seek starts a broken stream again";
    EXPECT_EQ(mci("play F").code, 0);
    EXPECT_TRUE(pollFor([] { return position() > 200; }, 3000));
}

// A broken stream starts again on a seek; when that start is refused the
// device stays broken, and the next seek starts it.
TEST_F(StateChanges, ARefusedRestartLeavesItBrokenAndTheNextOneWorks)
{
    openAndPlay();
    breakStream = true;
    ASSERT_TRUE(pollFor([] { return mode() == "not ready"; }, 3000)) << mode();
    refuseTransition = GST_STATE_CHANGE_READY_TO_PAUSED;
    EXPECT_NE(mci("seek F to start").code, 0);
    EXPECT_EQ(mode(), "not ready");
    EXPECT_EQ(mci("seek F to start").code, 0);
    EXPECT_EQ(mode(), "stopped");
    EXPECT_EQ(mci("play F").code, 0);
    EXPECT_TRUE(pollFor([] { return position() > 200; }, 3000));
}

// Keeps the calling thread from starting any other while it lives. Root is
// never held to the process limit, so as root the thread alone becomes an
// ordinary user for the while (the raw call changes only this thread; the
// saved root id lets it come back).
class NoNewThreads {
public:
    NoNewThreads()
    {
        getrlimit(RLIMIT_NPROC, &before_);
        if (root_) ok_ = syscall(SYS_setresuid, 65534, 65534, 0) == 0;
        rlimit none = before_;
        none.rlim_cur = 0;
        ok_ = ok_ && setrlimit(RLIMIT_NPROC, &none) == 0;
    }
    ~NoNewThreads()
    {
        setrlimit(RLIMIT_NPROC, &before_);
        if (root_) syscall(SYS_setresuid, 0, 0, 0);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit before_{};
    bool root_ = geteuid() == 0;
    bool ok_ = true;
};

// Closing stops the pipeline on a thread of its own, in case the stop
// deadlocks; a process that may start no thread must still close, not end.
TEST_F(StateChanges, ClosingWithNoThreadLeftToStartStillStops)
{
    openAndPlay();
    int closed = -1;
    {
        const NoNewThreads limit;
        ASSERT_TRUE(limit.ok());
        ASSERT_THROW(std::thread([] {}).join(), std::system_error) << "the limit holds";
        closed = mci("close F").code;
    }
    EXPECT_EQ(closed, 0);
    EXPECT_NE(mci("status F mode").code, 0) << "the device is gone";
}

}  // namespace
}  // namespace platform
