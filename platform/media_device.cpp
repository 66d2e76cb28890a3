#include "platform/media_device.h"

#include "platform/media.h"
#include "platform/media_pipeline.h"
#include "platform/media_sinks.h"
#include "platform/program_stream.h"
#include "platform/video_output.h"
#include "platform/x_window.h"

#include <gst/video/video.h>
#include <gst/video/videooverlay.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace platform::media {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Stopping takes milliseconds; only a deadlocked pipeline takes this long.
constexpr milliseconds kStopLimit{5000};

std::atomic<std::uint64_t> prerollsBegun{0};

std::uint64_t Device::prerolls() { return prerollsBegun.load(); }

GstBusSyncReply Device::filter(GstBus*, GstMessage* message, gpointer)
{
    // Only what a command acts on is queued, so an unpolled bus stays small.
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_CLOCK_LOST:
        return GST_BUS_PASS;
    default:
        gst_message_unref(message);  // a dropping handler owns the message
        return GST_BUS_DROP;
    }
}

int Device::open(const std::string& path, const Output& output, std::unique_ptr<Device>& out)
{
    if (path.empty()) return MCIERR_FILE_NOT_FOUND;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || access(path.c_str(), R_OK) != 0) return MCIERR_FILE_NOT_FOUND;
    // Only regular files: a pipe or a device could block the open forever or never end.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) return MCIERR_INVALID_FILE;
    if (!gstReady()) return MCIERR_INTERNAL;
    const std::vector<VideoOutput> outputs = videoOutputs(output);
    if (output.display.kind == DisplayKind::X11 && outputs.size() > 1) surviveGoneWindows();
    // One preroll, into the first sink that draws here, built only if the
    // stream has a picture (video_output.h).
    for (auto first = outputs.begin();;) {
        std::unique_ptr<Device> device(new Device());
        const int code = device->start(path, output, std::vector<VideoOutput>(first, outputs.end()));
        if (code == 0) {
            out = std::move(device);
            return 0;
        }
        // Only a sink that cannot draw on this display gives the next one a
        // turn, and another preroll; the last draws nowhere, and the sound
        // plays all the same.
        const VideoOutput failed = device->shownBy_;
        first = std::find(first, outputs.end(), failed);
        if (!device->videoSinkFailed_ || failed == VideoOutput::Nowhere || first == outputs.end()) return code;
        ++first;
    }
}

int Device::start(const std::string& path, const Output& output, const std::vector<VideoOutput>& kinds)
{
    const int built = buildPipeline(path, output, kinds);
    shownBy_ = shownBy(videoSink_.get());
    if (built) return built;
    const int prerolled = preroll();
    shownBy_ = shownBy(videoSink_.get());
    if (prerolled) return prerolled;
    if (videoStreams_ > 0) readPicture();
    readLength(path);
    pump();
    return state_ == State::Broken ? MCIERR_INVALID_FILE : 0;
}

int Device::buildPipeline(const std::string& path, const Output& output, const std::vector<VideoOutput>& kinds)
{
    pipeline_ = gst::sink(gst_element_factory_make("playbin", nullptr));
    if (!pipeline_) return MCIERR_INTERNAL;
    GstElement* playbin = pipeline_.get();
    bus_.reset(gst_element_get_bus(playbin));
    gst_bus_set_sync_handler(bus_.get(), &Device::filter, nullptr, nullptr);

    GError* rawError = nullptr;
    const gst::Text uri(gst_filename_to_uri(path.c_str(), &rawError));
    const gst::Error error(rawError);
    if (!uri) return MCIERR_FILE_NOT_FOUND;
    const gst::Element audio = makeAudioSink(output.soundClient);
    videoSink_ = makeVideoOutput(playbin, kinds, output);
    output_ = output;
    if (!audio || !videoSink_) {
        videoSinkFailed_ = !videoSink_;
        return MCIERR_INTERNAL;
    }
    // The picture fills the rectangle it is put at, edge to edge, as the window
    // of the media commands does; playbin hands this on to the video sink.
    g_object_set(playbin, "uri", uri.get(), "audio-sink", audio.get(), "video-sink", videoSink_.get(),
                 "force-aspect-ratio", FALSE, nullptr);
    watchForMidi(playbin);
    g_signal_connect(playbin, "deep-element-added", G_CALLBACK(&Device::noteDecoder), this);
    const bool mayDrawIntoWindow =
        !kinds.empty() && (kinds.front() == VideoOutput::Gl || kinds.front() == VideoOutput::X);
    if (mayDrawIntoWindow && GST_IS_VIDEO_OVERLAY(playbin))
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(playbin), static_cast<guintptr>(output.window));
    return 0;
}

// Brings the stream to its first picture and counts what it holds.
int Device::preroll()
{
    ++prerollsBegun;
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        pump();
        return MCIERR_INVALID_FILE;
    }
    prerolling_ = true;
    const bool settled = settle(milliseconds(10000), true);
    prerolling_ = false;
    if (!settled) return MCIERR_INVALID_FILE;
    gint audioStreams = 0, videoStreams = 0;
    g_object_get(pipeline_.get(), "n-audio", &audioStreams, "n-video", &videoStreams, nullptr);
    videoStreams_ = videoStreams;
    return audioStreams + videoStreams == 0 ? MCIERR_INVALID_FILE : 0;
}

void Device::noteDecoder(GstBin*, GstBin*, GstElement* element, gpointer device)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (klass && std::strstr(klass, "Decoder/Image")) static_cast<Device*>(device)->imageDecoder_ = true;
}

// The picture's size, as shown (pixel aspect applied), and its frame rate.
// A still image without a frame rate (cover art beside the sound) is none.
void Device::readPicture()
{
    GstPad* rawPad = nullptr;
    g_signal_emit_by_name(pipeline_.get(), "get-video-pad", 0, &rawPad);
    const gst::Pad pad(rawPad);
    if (!pad) return;
    const gst::Caps caps(gst_pad_get_current_caps(pad.get()));
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps.get()) || info.width <= 0 || info.height <= 0) return;
    if (info.fps_n == 0 && imageDecoder_) return;
    const int parN = info.par_n > 0 ? info.par_n : 1, parD = info.par_d > 0 ? info.par_d : 1;
    width_ = static_cast<int>(gst_util_uint64_scale_round(info.width, parN, parD));
    height_ = info.height;
    fpsN_ = info.fps_n;
    fpsD_ = info.fps_d > 0 ? info.fps_d : 1;
}

void Device::readLength(const std::string& path)
{
    GstElement* playbin = pipeline_.get();
    gint64 start = 0;
    if (gst_element_query_position(playbin, GST_FORMAT_TIME, &start) && start > 0) offset_ = start;
    // Some demuxers know the duration only once data has flowed a little.
    gint64 duration = -1;
    for (int tries = 0; tries < 10; ++tries) {
        if (gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration) && duration > 0) break;
        duration = parsedDuration(playbin);
        if (duration > 0) break;
        g_usleep(20000);
    }
    if (duration <= 0) {
        if (auto span = programStreamSpan(path)) {
            duration = *span;
            if (fpsN_ > 0) duration += gst_util_uint64_scale(GST_SECOND, fpsD_, fpsN_);
        }
    }
    length_ = duration > 0 ? duration : 0;
}

Device::~Device()
{
    if (pipeline_) g_signal_handlers_disconnect_by_data(pipeline_.get(), this);
    if (pipeline_ && !wedged_) setStateWithin(pipeline_.get(), GST_STATE_NULL, kStopLimit);
    if (bus_) gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    if (shownBy_ == VideoOutput::Painted && output_.pictures) output_.pictures->withdraw(output_.window);
    videoSink_.reset();
    bus_.reset();
    pipeline_.reset();
    returnFreedMemory();
}

// Waits for a pending state change (preroll after open or seek), watching for errors.
bool Device::settle(std::chrono::milliseconds limit, bool watchStall)
{
    // A stream whose threads all stopped short of a picture never prerolls;
    // but a loaded machine can keep them from starting for a good while
    // (plugins loading, the type being found), so only a long quiet counts.
    constexpr milliseconds kStalled{2000};
    constexpr milliseconds kQuietBeforeRestart{100};
    const auto started = Clock::now();
    auto lastBusy = started;
    // Each fresh start can meet the same race again, about one time in three.
    constexpr int kFreshStarts = 3;
    bool restarted = false;
    int freshStarts = 0;
    for (;;) {
        const GstStateChangeReturn r = gst_element_get_state(pipeline_.get(), nullptr, nullptr, 20 * GST_MSECOND);
        pump();
        if (state_ == State::Broken) return false;
        if (r == GST_STATE_CHANGE_FAILURE) {
            // The same stopped stream can fail the pipeline's change outright
            // (when the bin had just let its error out): a fresh start.
            if (!watchStall || freshStarts == kFreshStarts || !startAgain()) return false;
            ++freshStarts;
            restarted = false;
            lastBusy = Clock::now();
            continue;
        }
        if (r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL) return true;
        const auto now = Clock::now();
        if (now - started >= limit) return false;
        if (!watchStall) continue;
        if (anyTaskRunning(pipeline_.get())) {
            lastBusy = now;
        } else if (now - lastBusy >= kStalled) {
            return false;
        } else if (!restarted && now - lastBusy >= kQuietBeforeRestart && restartStoppedStream(pipeline_.get())) {
            restarted = true;
            lastBusy = now;
        }
    }
}

// Down to NULL: from READY the same playbin refuses to go to PAUSED again.
bool Device::startAgain()
{
    const StateChange stop = setStateWithin(pipeline_.get(), GST_STATE_NULL, kStopLimit);
    wedged_ = stop == StateChange::Stuck;
    if (stop != StateChange::Done) return false;
    return gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

void Device::pump()
{
    while (const gst::Message message{gst_bus_pop(bus_.get())}) handle(message.get());
}

void Device::handle(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        // The end halts the device; the position then reads the length.
        if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
            breakDown();  // a seek would run on in a pipeline that never paused
            break;
        }
        state_ = State::Ended;
        rest_ = Halt::Stopped;
        break;
    case GST_MESSAGE_ERROR:
        // The open's settle starts that stream again.
        if (prerolling_ && stoppedNotLinked(message)) break;
        if (videoSink_ && (GST_MESSAGE_SRC(message) == GST_OBJECT(videoSink_.get()) ||
                           gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(videoSink_.get()))))
            videoSinkFailed_ = true;
        // A stream that breaks while playing ends there rather than hanging
        // the player on a position that no longer moves.
        breakDown();
        break;
    case GST_MESSAGE_CLOCK_LOST:
        // Pausing and playing again chooses a new clock; a pipeline that
        // refuses either has none to run by.
        if (state_ == State::Playing &&
            (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
             gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE))
            breakDown();
        break;
    default:
        break;
    }
}

long long Device::toUnits(std::int64_t ns, bool round) const
{
    if (ns <= 0) return 0;
    const auto n = static_cast<guint64>(ns);
    if (countsFrames()) {
        const guint64 d = static_cast<guint64>(fpsD_) * GST_SECOND;
        return static_cast<long long>(round ? gst_util_uint64_scale_round(n, fpsN_, d) : gst_util_uint64_scale(n, fpsN_, d));
    }
    return static_cast<long long>(round ? gst_util_uint64_scale_round(n, 1, GST_MSECOND) : n / GST_MSECOND);
}

std::int64_t Device::toNs(long long units) const
{
    if (units <= 0) return 0;
    const auto u = static_cast<guint64>(units);
    // Rounded up, so that the position read back after a seek is `units` again.
    if (countsFrames()) return static_cast<std::int64_t>(gst_util_uint64_scale_ceil(u, static_cast<guint64>(fpsD_) * GST_SECOND, fpsN_));
    return static_cast<std::int64_t>(u * GST_MSECOND);
}

long long Device::positionUnits()
{
    pump();
    if (ended()) return lengthUnits();
    gint64 position = 0;
    if (gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &position) && position >= 0)
        lastPosition_ = std::max<gint64>(0, position - offset_);
    const long long units = toUnits(lastPosition_, false);
    // Only the end itself reads the length: a stream that runs on past its
    // announced or estimated length (program streams do) is not cut short,
    // and the player, which ends the media on that equality, waits for it.
    if (length_ > 0 && units >= lengthUnits()) return std::max(0LL, lengthUnits() - 1);
    return units;
}

std::string Device::mode()
{
    pump();
    if (state_ == State::Playing) return "playing";
    GstState state = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
    if (state_ == State::Broken || gst_element_get_state(pipeline_.get(), &state, &pending, 0) == GST_STATE_CHANGE_ASYNC)
        return "not ready";
    return rest_ == Halt::Paused ? "paused" : "stopped";
}

int Device::play()
{
    pump();
    if (state_ != State::Ready) return 0;
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return MCIERR_INTERNAL;
    state_ = State::Playing;
    return 0;
}

void Device::breakDown()
{
    if (setStateWithin(pipeline_.get(), GST_STATE_READY, kStopLimit) == StateChange::Stuck) wedged_ = true;
    state_ = State::Broken;
    rest_ = Halt::Stopped;
}

bool Device::pauseIfPlaying()
{
    if (state_ != State::Playing) return true;
    // Refused, it plays on, and says so.
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return false;
    state_ = State::Ready;
    return true;
}

int Device::halt(Halt how)
{
    pump();
    const bool wasPlaying = state_ == State::Playing;
    if (!pauseIfPlaying()) return MCIERR_INTERNAL;
    rest_ = how;
    // A pipeline that cannot come to rest would answer the next command from a
    // stream still running; say so now.
    if (wasPlaying && !settle(milliseconds(2000))) return MCIERR_INTERNAL;
    return 0;
}

int Device::seekToEnd()
{
    pump();
    if (!pauseIfPlaying()) return MCIERR_INTERNAL;
    state_ = State::Ended;
    return 0;
}

int Device::seek(long long units)
{
    pump();
    if (units < 0) return MCIERR_OUTOFRANGE;
    if (length_ > 0) {
        if (units > lengthUnits()) return MCIERR_OUTOFRANGE;
        if (units == lengthUnits()) return seekToEnd();
    }
    if (!pauseIfPlaying() || wedged_) return MCIERR_INTERNAL;
    // A broken stream starts again from READY; a start that is refused, at
    // once or on its way to the picture, leaves it broken for the next try.
    const bool restart = state_ == State::Broken;
    if (restart) {
        state_ = State::Ended;
        if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
            !settle(milliseconds(10000))) {
            breakDown();
            return MCIERR_INTERNAL;
        }
    }
    const gint64 target = offset_ + toNs(units);
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    const bool sought = gst_element_seek_simple(pipeline_.get(), GST_FORMAT_TIME, flags, target);
    if (sought) {
        state_ = State::Ready;
        lastPosition_ = toNs(units);
    }
    if (sought && settle(milliseconds(5000))) return 0;
    if (restart) breakDown();
    return MCIERR_INTERNAL;
}

int Device::putRectangle(long long x, long long y, long long w, long long h)
{
    pump();
    if (w <= 0 || h <= 0 || w > G_MAXINT || h > G_MAXINT || x < G_MININT || x > G_MAXINT || y < G_MININT || y > G_MAXINT)
        return MCIERR_OUTOFRANGE;
    if (shownBy_ == VideoOutput::Painted && output_.pictures) {
        output_.pictures->place(output_.window,
                                {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)});
        return 0;
    }
    if (wedged_ || !drawsIntoWindow()) return 0;
    const gst::Element sink = overlayOf(videoSink_.get());
    if (!sink || !GST_IS_VIDEO_OVERLAY(sink.get())) return 0;
    GstVideoOverlay* overlay = GST_VIDEO_OVERLAY(sink.get());
    gst_video_overlay_set_render_rectangle(overlay, static_cast<gint>(x), static_cast<gint>(y), static_cast<gint>(w),
                                           static_cast<gint>(h));
    gst_video_overlay_expose(overlay);
    // The sink may leave the events of this new size unread (exposeChildren
    // says why), drawing at the old size until the next event: it is sent one
    // once its thread is done placing, and once more in case that one too
    // came while its thread was reading.
    if (output_.display.kind == DisplayKind::X11)
        for (guint ms : {150u, 600u})
            g_timeout_add_full(G_PRIORITY_DEFAULT, ms, &Device::exposeSink,
                               new Exposing{output_.window, output_.display.connection},
                               [](gpointer p) { delete static_cast<Exposing*>(p); });
    return 0;
}

gboolean Device::exposeSink(gpointer data)
{
    const auto* exposing = static_cast<const Exposing*>(data);
    exposeChildren(exposing->window, exposing->connection);
    return G_SOURCE_REMOVE;
}

}  // namespace platform::media
