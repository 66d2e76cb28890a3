#include "platform/media.h"

#include <fcntl.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
// After the GStreamer headers: Xlib defines plain-word macros (None, Status).
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

constexpr int MCIERR_DUPLICATE_FLAGS = 295;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string lower(std::string_view s)
{
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ---------------------------------------------------------------------------
// Words

struct Word {
    std::string text;
    bool quoted = false;
};

// Blank-separated words. A word that opens with a double quote is a name and
// runs to the last double quote that ends a word: the keywords a sender writes
// after a name never hold a quote, so that quote is the one the sender closed
// the name with, whatever the name itself holds. A stray quote anywhere else
// makes the command invalid rather than guessing what was meant.
int tokenize(std::string_view text, std::vector<Word>& words)
{
    const size_t n = text.size();
    size_t i = 0;
    for (;;) {
        while (i < n && blank(text[i])) ++i;
        if (i >= n) return 0;
        if (text[i] == '"') {
            size_t close = std::string_view::npos;
            for (size_t j = n; j-- > i + 1;)
                if (text[j] == '"' && (j + 1 == n || blank(text[j + 1]))) {
                    close = j;
                    break;
                }
            if (close == std::string_view::npos) return MCIERR_NO_CLOSING_QUOTE;
            words.push_back({std::string(text.substr(i + 1, close - i - 1)), true});
            i = close + 1;
        } else {
            const size_t start = i;
            while (i < n && !blank(text[i])) ++i;
            std::string word(text.substr(start, i - start));
            if (word.find('"') != std::string::npos) return MCIERR_EXTRA_CHARACTERS;
            words.push_back({std::move(word), false});
        }
    }
}

// Reads the words after the verb and the device name.
class Cursor {
public:
    Cursor(const std::vector<Word>& words, size_t at) : words_(words), at_(at) {}
    bool done() const { return at_ >= words_.size(); }
    // Takes the next words when they are these keywords (any case).
    bool accept(std::initializer_list<std::string_view> keywords)
    {
        if (at_ + keywords.size() > words_.size()) return false;
        size_t k = at_;
        for (auto keyword : keywords) {
            const Word& w = words_[k++];
            if (w.quoted || lower(w.text) != keyword) return false;
        }
        at_ = k;
        return true;
    }
    const Word* next() { return done() ? nullptr : &words_[at_++]; }

private:
    const std::vector<Word>& words_;
    size_t at_;
};

// A whole decimal number, optionally signed.
bool parseInteger(const Word* w, long long& value)
{
    if (!w || w->quoted || w->text.empty()) return false;
    const std::string& t = w->text;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size()) return false;
    unsigned long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        if (v > (~0ULL - 9) / 10) return false;
        v = v * 10 + static_cast<unsigned>(t[i] - '0');
    }
    if (v > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    value = t[0] == '-' ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

// ---------------------------------------------------------------------------
// The system around the engine

bool gstReady()
{
    static const bool ready = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error);
        if (error) g_error_free(error);
        return ok;
    }();
    return ready;
}

int trapXError(Display*, XErrorEvent*) { return 0; }

// The video sink asks the X server about the window it draws in, from its own
// thread; once the window's owner destroys it, the answer is an error, and
// Xlib's default handler ends the process on any error. A window that is gone
// is no reason to end a player: those errors are dropped, any other goes on
// to the handler that was there before.
XErrorHandler otherXErrors = nullptr;

int dropGoneWindowErrors(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    return otherXErrors ? otherXErrors(display, error) : 0;
}

void surviveGoneWindows()
{
    static std::once_flag once;
    std::call_once(once, [] { otherXErrors = XSetErrorHandler(dropGoneWindowErrors); });
}

// A handle that names no window would kill the process inside the video sink
// (X errors are fatal by default), so it is checked on a connection of our own.
bool windowExists(std::uintptr_t handle)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    XSync(dpy, False);
    auto previous = XSetErrorHandler(trapXError);
    XWindowAttributes attributes;
    const Status found = XGetWindowAttributes(dpy, static_cast<Window>(handle), &attributes);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    XCloseDisplay(dpy);
    return found != 0;
}

const std::string& soundFont()
{
    static const std::string path = [] {
        // The small set opens in a fraction of the time and memory of the large one.
        for (const char* candidate : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                      "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3"})
            if (access(candidate, R_OK) == 0) return std::string(candidate);
        return std::string();
    }();
    return path;
}

void onDeepElementAdded(GstBin*, GstBin*, GstElement* element, gpointer)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "fluiddec") == 0 && !soundFont().empty())
        g_object_set(element, "soundfont", soundFont().c_str(), nullptr);
}

// Owns the one reference it is given.
struct ElementRef {
    GstElement* element = nullptr;
    explicit ElementRef(GstElement* e) : element(e) {}
    ~ElementRef()
    {
        if (element) gst_object_unref(element);
    }
    ElementRef(const ElementRef&) = delete;
    ElementRef& operator=(const ElementRef&) = delete;
};

// The sound server's sink when one answers; playbin's own choice would fall
// silently to a fake sink and lose the clock that paces playback.
GstElement* makeAudioSink()
{
    if (GstElement* pulse = gst_element_factory_make("pulsesink", nullptr)) {
        gst_object_ref_sink(pulse);
        const bool answers = gst_element_set_state(pulse, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(pulse, GST_STATE_NULL);
        if (answers) return pulse;
        gst_object_unref(pulse);
    }
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    return sink ? GST_ELEMENT(gst_object_ref_sink(sink)) : nullptr;
}

// `sinkName` draws into `window`; without one the frames go nowhere.
GstElement* makeVideoSink(std::uintptr_t window, const char* sinkName)
{
    if (sinkName) {
        GstElement* sink = gst_element_factory_make(sinkName, nullptr);
        if (!sink) return nullptr;
        gst_object_ref_sink(sink);
        if (GST_IS_VIDEO_OVERLAY(sink))
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), static_cast<guintptr>(window));
        return sink;
    }
    // Decoded frames paced by the clock, drawn nowhere: a sink that accepts
    // anything would let playbin skip decoding altogether.
    GstElement* sink = gst_element_factory_make("fakevideosink", nullptr);
    if (!sink) sink = gst_element_factory_make("fakesink", nullptr);
    if (!sink) return nullptr;
    g_object_set(sink, "sync", TRUE, nullptr);
    return GST_ELEMENT(gst_object_ref_sink(sink));
}

// ---------------------------------------------------------------------------
// MPEG program streams

std::optional<std::int64_t> readPts(const unsigned char* p)
{
    if ((p[0] & 1) == 0 || (p[2] & 1) == 0 || (p[4] & 1) == 0) return std::nullopt;
    return (static_cast<std::int64_t>((p[0] >> 1) & 7) << 30) | (static_cast<std::int64_t>(p[1]) << 22) |
           (static_cast<std::int64_t>(p[2] >> 1) << 15) | (static_cast<std::int64_t>(p[3]) << 7) | (p[4] >> 1);
}

// Presentation stamps (90 kHz) of the packet headers in a piece of a program stream.
void collectPts(const std::vector<unsigned char>& d, std::int64_t& first, std::int64_t& last)
{
    for (size_t i = 0; i + 20 < d.size(); ++i) {
        if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1) continue;
        const unsigned id = d[i + 3];
        if (!((id >= 0xC0 && id <= 0xEF) || id == 0xBD)) continue;
        size_t j = i + 6;
        std::optional<std::int64_t> pts;
        if ((d[j] & 0xC0) == 0x80) {  // MPEG-2 header
            if ((d[j + 1] & 0x80) && (d[j + 3] >> 4) >= 2) pts = readPts(&d[j + 3]);
        } else {  // MPEG-1 header
            for (int k = 0; k < 16 && d[j] == 0xFF && j + 8 < d.size(); ++k) ++j;
            if ((d[j] & 0xC0) == 0x40) j += 2;
            if (j + 5 < d.size() && ((d[j] >> 4) == 2 || (d[j] >> 4) == 3)) pts = readPts(&d[j]);
        }
        if (!pts) continue;
        first = std::min(first, *pts);
        last = std::max(last, *pts);
    }
}

// The span from the first to the last presentation stamp, for program streams
// whose demuxer reports no duration.
std::optional<std::int64_t> programStreamSpan(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    constexpr std::streamoff kWindow = 1 << 20;
    std::vector<unsigned char> head(kWindow);
    in.read(reinterpret_cast<char*>(head.data()), kWindow);
    head.resize(static_cast<size_t>(in.gcount()));
    const bool pack = head.size() > 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xBA;
    const bool cdxa = head.size() > 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(&head[8], "CDXA", 4) == 0;
    if (!pack && !cdxa) return std::nullopt;
    std::int64_t first = std::numeric_limits<std::int64_t>::max(), last = -1;
    collectPts(head, first, last);
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > kWindow) {
        std::vector<unsigned char> tail(kWindow);
        in.seekg(size - kWindow);
        in.read(reinterpret_cast<char*>(tail.data()), kWindow);
        tail.resize(static_cast<size_t>(in.gcount()));
        collectPts(tail, first, last);
    }
    if (last <= first) return std::nullopt;
    return gst_util_uint64_scale(static_cast<guint64>(last - first), GST_SECOND, 90000);
}

// ---------------------------------------------------------------------------
// Looking inside a pipeline

// Calls `visit` on every element of the pipeline, children of bins included.
template <typename Visit>
void forEachElement(GstElement* pipeline, Visit visit)
{
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    for (bool more = true; more;) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK:
            visit(GST_ELEMENT(g_value_get_object(&item)));
            g_value_reset(&item);
            break;
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(it);
            break;
        default:
            more = false;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

// Whether any streaming thread still works. Every pipeline moves its data on
// such threads; when all of them have stopped before the preroll, nothing
// will ever complete it. That happens when a demuxer fails while the decoding
// bin is still bringing it up: the bin swallows that error.
bool anyTaskRunning(GstElement* pipeline)
{
    bool running = false;
    forEachElement(pipeline, [&](GstElement* element) {
        GstIterator* pads = gst_element_iterate_pads(element);
        GValue item = G_VALUE_INIT;
        for (bool more = true; more && !running;) {
            switch (gst_iterator_next(pads, &item)) {
            case GST_ITERATOR_OK:
                running = gst_pad_get_task_state(GST_PAD(g_value_get_object(&item))) == GST_TASK_STARTED;
                g_value_reset(&item);
                break;
            case GST_ITERATOR_RESYNC:
                gst_iterator_resync(pads);
                break;
            default:
                more = false;
            }
        }
        g_value_unset(&item);
        gst_iterator_free(pads);
    });
    return running;
}

// The duration that the stream parsers work out from the bytes they have seen
// so far and the size of what they read; for streams without an index (a
// plain MP3, say) the pipeline itself only knows it once playback is under way.
std::int64_t parsedDuration(GstElement* pipeline)
{
    const GType parser = g_type_from_name("GstBaseParse");
    if (parser == 0) return -1;
    std::int64_t best = -1;
    forEachElement(pipeline, [&](GstElement* element) {
        if (!G_TYPE_CHECK_INSTANCE_TYPE(element, parser)) return;
        GstPad* sink = gst_element_get_static_pad(element, "sink");
        GstPad* src = gst_element_get_static_pad(element, "src");
        gint64 bytes = -1, ns = -1;
        if (sink && src && gst_pad_peer_query_duration(sink, GST_FORMAT_BYTES, &bytes) && bytes > 0 &&
            gst_pad_query_convert(src, GST_FORMAT_BYTES, bytes, GST_FORMAT_TIME, &ns) && ns > 0)
            best = std::max<std::int64_t>(best, ns);
        if (sink) gst_object_unref(sink);
        if (src) gst_object_unref(src);
    });
    return best;
}

// ---------------------------------------------------------------------------
// One open device: a playbin, polled on every command, with no main loop.

enum class Halt { Stopped, Paused };

class Device {
public:
    static int open(const std::string& path, std::uintptr_t window, std::unique_ptr<Device>& out);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    int play();
    int halt(Halt how);
    int seek(long long units);
    int seekToEnd();
    int putRectangle(long long x, long long y, long long w, long long h);

    long long lengthUnits() const { return toUnits(length_, true); }
    long long positionUnits();
    std::string mode();
    void setFrames(bool frames) { frames_ = frames; }
    bool frames() const { return frames_; }
    bool hasVideo() const { return width_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    Device() = default;
    // Builds the pipeline and prerolls it; `sinkName` null: no window to draw in.
    int start(const std::string& path, std::uintptr_t window, const char* sinkName);
    bool settle(std::chrono::milliseconds limit, bool watchStall = false);
    void pump();
    void handle(GstMessage* message);
    bool countsFrames() const { return frames_ && hasVideo() && fpsN_ > 0 && fpsD_ > 0; }
    long long toUnits(std::int64_t ns, bool round) const;
    std::int64_t toNs(long long units) const;
    static GstBusSyncReply filter(GstBus*, GstMessage* message, gpointer);
    static gboolean exposeLater(gpointer pipeline);

    GstElement* pipeline_ = nullptr;
    GstBus* bus_ = nullptr;
    bool drawsInWindow_ = false;
    GstElement* videoSink_ = nullptr;
    bool videoSinkFailed_ = false;
    bool frames_ = false;
    bool playing_ = false;
    Halt halted_ = Halt::Stopped;
    bool ended_ = false;
    bool broken_ = false;  // an error stopped the stream; a seek starts it again
    bool failed_ = false;  // an error arrived while settling
    std::int64_t length_ = 0;
    std::int64_t offset_ = 0;  // the stream's first position, shown as 0
    std::int64_t lastPosition_ = 0;
    int fpsN_ = 0, fpsD_ = 1;
    int width_ = 0, height_ = 0;
    int videoStreams_ = 0;
};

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

int Device::open(const std::string& path, std::uintptr_t window, std::unique_ptr<Device>& out)
{
    if (path.empty()) return MCIERR_FILE_NOT_FOUND;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || access(path.c_str(), R_OK) != 0) return MCIERR_FILE_NOT_FOUND;
    // Only regular files: a pipe or a device could block the open forever or never end.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) return MCIERR_INVALID_FILE;
    if (!gstReady()) return MCIERR_INTERNAL;
    if (window != 0) surviveGoneWindows();
    // A sink that draws costs a GL context, and the software renderer behind
    // it, before a single frame: a stream without a picture, opened first
    // with nothing that draws, never builds one.
    if (window != 0 && windowExists(window)) {
        std::unique_ptr<Device> probe(new Device());
        // A file that fails here fails whatever would draw it.
        if (const int code = probe->start(path, window, nullptr)) return code;
        if (probe->videoStreams_ == 0) {
            out = std::move(probe);
            return 0;
        }
    }
    // The GL sink scales into the window and honours the render rectangle;
    // the plain X sink only draws at the video's own size, but needs no GL
    // on the display.
    std::vector<const char*> sinks = {nullptr};
    if (window != 0 && windowExists(window)) sinks = {"glimagesink", "ximagesink"};
    int code = MCIERR_INTERNAL;
    for (const char* sink : sinks) {
        std::unique_ptr<Device> device(new Device());
        code = device->start(path, window, sink);
        if (code == 0) {
            out = std::move(device);
            return 0;
        }
        // Only a sink that cannot draw on this display gives the next one a turn.
        if (!device->videoSinkFailed_) break;
    }
    return code;
}

int Device::start(const std::string& path, std::uintptr_t window, const char* sinkName)
{
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) return MCIERR_INTERNAL;
    pipeline_ = GST_ELEMENT(gst_object_ref_sink(playbin));
    bus_ = gst_element_get_bus(playbin);
    gst_bus_set_sync_handler(bus_, &Device::filter, nullptr, nullptr);

    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (error) g_error_free(error);
    if (!uri) return MCIERR_FILE_NOT_FOUND;
    ElementRef audio(makeAudioSink());
    ElementRef video(makeVideoSink(window, sinkName));
    drawsInWindow_ = sinkName != nullptr;
    videoSink_ = video.element ? GST_ELEMENT(gst_object_ref(video.element)) : nullptr;
    if (!audio.element || !video.element) {
        videoSinkFailed_ = !video.element;
        g_free(uri);
        return MCIERR_INTERNAL;
    }
    // The picture fills the rectangle it is put at, edge to edge, as the window
    // of the media commands does; playbin hands this on to the video sink.
    g_object_set(playbin, "uri", uri, "audio-sink", audio.element, "video-sink", video.element, "force-aspect-ratio",
                 FALSE, nullptr);
    g_free(uri);
    g_signal_connect(playbin, "deep-element-added", G_CALLBACK(onDeepElementAdded), nullptr);
    if (drawsInWindow_ && GST_IS_VIDEO_OVERLAY(playbin))
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(playbin), static_cast<guintptr>(window));

    if (gst_element_set_state(playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        pump();
        return MCIERR_INVALID_FILE;
    }
    if (!settle(milliseconds(10000), true)) return MCIERR_INVALID_FILE;

    gint audioStreams = 0, videoStreams = 0;
    g_object_get(playbin, "n-audio", &audioStreams, "n-video", &videoStreams, nullptr);
    videoStreams_ = videoStreams;
    if (audioStreams + videoStreams == 0) return MCIERR_INVALID_FILE;

    if (videoStreams > 0) {
        GstPad* pad = nullptr;
        g_signal_emit_by_name(playbin, "get-video-pad", 0, &pad);
        if (pad) {
            if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
                GstVideoInfo info;
                if (gst_video_info_from_caps(&info, caps) && info.width > 0 && info.height > 0) {
                    const int parN = info.par_n > 0 ? info.par_n : 1, parD = info.par_d > 0 ? info.par_d : 1;
                    width_ = static_cast<int>(gst_util_uint64_scale_round(info.width, parN, parD));
                    height_ = info.height;
                    fpsN_ = info.fps_n;
                    fpsD_ = info.fps_d > 0 ? info.fps_d : 1;
                }
                gst_caps_unref(caps);
            }
            gst_object_unref(pad);
        }
    }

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
    pump();
    return broken_ ? MCIERR_INVALID_FILE : 0;
}

Device::~Device()
{
    if (videoSink_) gst_object_unref(videoSink_);
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    if (bus_) {
        gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
        gst_object_unref(bus_);
    }
}

// Waits for a pending state change (preroll after open or seek), watching for errors.
bool Device::settle(std::chrono::milliseconds limit, bool watchStall)
{
    failed_ = false;
    const auto started = Clock::now();
    int idle = 0;
    for (;;) {
        const GstStateChangeReturn r = gst_element_get_state(pipeline_, nullptr, nullptr, 20 * GST_MSECOND);
        pump();
        if (failed_ || r == GST_STATE_CHANGE_FAILURE) return false;
        if (r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL) return true;
        const auto now = Clock::now();
        if (now - started >= limit) return false;
        // Stopped threads are only trusted once they stay stopped for a while.
        if (watchStall && now - started > milliseconds(100)) {
            idle = anyTaskRunning(pipeline_) ? 0 : idle + 1;
            if (idle >= 10) return false;
        }
    }
}

void Device::pump()
{
    while (GstMessage* message = gst_bus_pop(bus_)) {
        handle(message);
        gst_message_unref(message);
    }
}

void Device::handle(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        // The end halts the device; the position then reads the length.
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        playing_ = false;
        halted_ = Halt::Stopped;
        ended_ = true;
        break;
    case GST_MESSAGE_ERROR:
        failed_ = true;
        if (videoSink_ && (GST_MESSAGE_SRC(message) == GST_OBJECT(videoSink_) ||
                           gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(videoSink_))))
            videoSinkFailed_ = true;
        // A stream that breaks while playing ends there rather than hanging
        // the player on a position that no longer moves.
        gst_element_set_state(pipeline_, GST_STATE_READY);
        playing_ = false;
        halted_ = Halt::Stopped;
        ended_ = true;
        broken_ = true;
        break;
    case GST_MESSAGE_CLOCK_LOST:
        if (playing_) {
            gst_element_set_state(pipeline_, GST_STATE_PAUSED);
            gst_element_set_state(pipeline_, GST_STATE_PLAYING);
        }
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
    if (ended_) return lengthUnits();
    gint64 position = 0;
    if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) && position >= 0)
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
    if (playing_) return "playing";
    GstState state = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
    if (broken_ || gst_element_get_state(pipeline_, &state, &pending, 0) == GST_STATE_CHANGE_ASYNC) return "not ready";
    return halted_ == Halt::Paused ? "paused" : "stopped";
}

int Device::play()
{
    pump();
    if (playing_ || ended_) return 0;
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return MCIERR_INTERNAL;
    playing_ = true;
    return 0;
}

int Device::halt(Halt how)
{
    pump();
    if (playing_) {
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        playing_ = false;
        settle(milliseconds(2000));
    }
    halted_ = how;
    return 0;
}

int Device::seekToEnd()
{
    pump();
    if (playing_) gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    playing_ = false;
    ended_ = true;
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
    if (playing_) {
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        playing_ = false;
    }
    if (broken_) {
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        broken_ = false;
        if (!settle(milliseconds(10000))) return MCIERR_INTERNAL;
    }
    const gint64 target = offset_ + toNs(units);
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek_simple(pipeline_, GST_FORMAT_TIME, flags, target)) return MCIERR_INTERNAL;
    ended_ = false;
    lastPosition_ = toNs(units);
    if (!settle(milliseconds(5000))) return MCIERR_INTERNAL;
    return 0;
}

int Device::putRectangle(long long x, long long y, long long w, long long h)
{
    pump();
    if (w <= 0 || h <= 0 || w > G_MAXINT || h > G_MAXINT || x < G_MININT || x > G_MAXINT || y < G_MININT || y > G_MAXINT)
        return MCIERR_OUTOFRANGE;
    if (drawsInWindow_ && GST_IS_VIDEO_OVERLAY(pipeline_)) {
        GstVideoOverlay* overlay = GST_VIDEO_OVERLAY(pipeline_);
        gst_video_overlay_set_render_rectangle(overlay, static_cast<gint>(x), static_cast<gint>(y), static_cast<gint>(w),
                                               static_cast<gint>(h));
        gst_video_overlay_expose(overlay);
        // The sink redraws at once, possibly still at the size its drawable
        // had; a still picture would keep that until the next frame. Draw it
        // again once the new size has reached the display.
        if (!playing_)
            for (guint ms : {40u, 200u})
                g_timeout_add_full(G_PRIORITY_DEFAULT, ms, &Device::exposeLater, gst_object_ref(pipeline_),
                                   gst_object_unref);
    }
    return 0;
}

gboolean Device::exposeLater(gpointer pipeline)
{
    gst_video_overlay_expose(GST_VIDEO_OVERLAY(pipeline));
    return G_SOURCE_REMOVE;
}

// ---------------------------------------------------------------------------
// CD-ROM tray

int cdDoor(bool open)
{
    std::vector<std::string> nodes;
    if (const char* chosen = std::getenv("ZELKO_CDROM"); chosen && *chosen)
        nodes.push_back(chosen);
    else
        nodes = {"/dev/cdrom", "/dev/sr0"};
    for (const auto& node : nodes) {
        const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) continue;
        const int r = ioctl(fd, open ? CDROMEJECT : CDROMCLOSETRAY, 0);
        ::close(fd);
        return r == 0 ? 0 : MCIERR_HARDWARE;
    }
    return MCIERR_CANNOT_LOAD_DRIVER;
}

// ---------------------------------------------------------------------------
// The interpreter

class SystemEngine : public MediaEngine {
public:
    int send(std::string_view command, std::string& reply) override
    {
        reply.clear();
        std::vector<Word> words;
        if (const int code = tokenize(command, words)) return code;
        if (words.empty() || words[0].quoted) return MCIERR_UNRECOGNIZED_COMMAND;
        const std::string verb = lower(words[0].text);
        static const char* known[] = {"open", "close", "play", "pause", "stop", "seek", "status", "set", "where", "put"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return verb == k; }))
            return MCIERR_UNRECOGNIZED_COMMAND;
        if (words.size() < 2) return MCIERR_MISSING_PARAMETER;
        Cursor args(words, 2);
        if (verb == "open") return open(words[1], args);

        const std::string name = lower(words[1].text);
        if (verb == "close" && !words[1].quoted && name == "all") {
            if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
            devices_.clear();
            return 0;
        }
        if (verb == "set" && !words[1].quoted && name == "cdaudio" && !devices_.count(name)) return cdAudio(args);
        if (!words[1].quoted && name == "all") return MCIERR_CANNOT_USE_ALL;
        const auto found = devices_.find(name);
        if (found == devices_.end()) return MCIERR_INVALID_DEVICE_NAME;
        Device& device = *found->second;

        if (verb == "close") {
            if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
            devices_.erase(found);
            return 0;
        }
        if (verb == "play") return play(device, args);
        if (verb == "pause" || verb == "stop") {
            if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
            return device.halt(verb == "pause" ? Halt::Paused : Halt::Stopped);
        }
        if (verb == "seek") return seek(device, args);
        if (verb == "status") return status(device, args, reply);
        if (verb == "set") return set(device, args);
        if (verb == "where") return where(device, args, reply);
        return put(device, args);
    }

private:
    int open(const Word& file, Cursor& args)
    {
        std::optional<std::string> type, alias;
        std::optional<long long> parent, style;
        while (!args.done()) {
            std::optional<std::string>* text = nullptr;
            std::optional<long long>* number = nullptr;
            if (args.accept({"type"}))
                text = &type;
            else if (args.accept({"alias"}))
                text = &alias;
            else if (args.accept({"parent"}))
                number = &parent;
            else if (args.accept({"style"}))
                number = &style;
            else
                return MCIERR_UNRECOGNIZED_KEYWORD;
            const Word* value = args.next();
            if (!value) return MCIERR_MISSING_PARAMETER;
            if (text) {
                if (*text) return MCIERR_DUPLICATE_FLAGS;
                if (value->quoted || value->text.empty()) return MCIERR_MISSING_PARAMETER;
                *text = value->text;
            } else {
                if (*number) return MCIERR_DUPLICATE_FLAGS;
                long long v = 0;
                if (!parseInteger(value, v) || v < 0) return MCIERR_BAD_INTEGER;
                *number = v;
            }
        }
        if (type) {
            static const char* served[] = {"mpegvideo", "waveaudio", "sequencer", "avivideo"};
            const std::string t = lower(*type);
            if (std::none_of(std::begin(served), std::end(served), [&](const char* s) { return t == s; }))
                return MCIERR_INVALID_DEVICE_NAME;
        }
        const std::string name = lower(alias ? *alias : file.text);
        if (name.empty() && !file.quoted) return MCIERR_MISSING_PARAMETER;
        if (name == "all" || devices_.count(name)) return MCIERR_DUPLICATE_ALIAS;
        std::unique_ptr<Device> device;
        const int code = Device::open(file.text, static_cast<std::uintptr_t>(parent.value_or(0)), device);
        if (code) return code;
        devices_[name] = std::move(device);
        return 0;
    }

    static bool readUnits(Cursor& args, long long& units, int& code)
    {
        const Word* value = args.next();
        if (!value) {
            code = MCIERR_MISSING_PARAMETER;
            return false;
        }
        if (!parseInteger(value, units)) {
            code = MCIERR_BAD_INTEGER;
            return false;
        }
        return true;
    }

    static int play(Device& device, Cursor& args)
    {
        std::optional<long long> from;
        while (!args.done()) {
            if (!args.accept({"from"}) || from) return MCIERR_UNRECOGNIZED_KEYWORD;
            long long units = 0;
            int code = 0;
            if (!readUnits(args, units, code)) return code;
            from = units;
        }
        if (from)
            if (const int code = device.seek(*from)) return code;
        return device.play();
    }

    static int seek(Device& device, Cursor& args)
    {
        if (!args.accept({"to"})) return args.done() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
        int code = 0;
        if (args.accept({"start"}))
            code = args.done() ? device.seek(0) : MCIERR_UNRECOGNIZED_KEYWORD;
        else if (args.accept({"end"}))
            code = args.done() ? device.seekToEnd() : MCIERR_UNRECOGNIZED_KEYWORD;
        else {
            long long units = 0;
            if (!readUnits(args, units, code)) return code;
            code = args.done() ? device.seek(units) : MCIERR_UNRECOGNIZED_KEYWORD;
        }
        return code;
    }

    static int status(Device& device, Cursor& args, std::string& reply)
    {
        if (args.accept({"length"}))
            reply = std::to_string(device.lengthUnits());
        else if (args.accept({"position"}))
            reply = std::to_string(device.positionUnits());
        else if (args.accept({"mode"}))
            reply = device.mode();
        else if (args.accept({"time", "format"}))
            reply = device.frames() ? "frames" : "milliseconds";
        else if (args.accept({"ready"}) || args.accept({"media", "present"}))
            reply = "true";
        else
            return args.done() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
        if (!args.done()) {
            reply.clear();
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        return 0;
    }

    static int set(Device& device, Cursor& args)
    {
        if (!args.accept({"time", "format"})) return args.done() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
        bool frames;
        if (args.accept({"frames"}))
            frames = true;
        else if (args.accept({"milliseconds"}) || args.accept({"ms"}))
            frames = false;
        else
            return args.done() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
        if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
        device.setFrames(frames);
        return 0;
    }

    static int cdAudio(Cursor& args)
    {
        bool open;
        if (args.accept({"door", "open"}))
            open = true;
        else if (args.accept({"door", "closed"}))
            open = false;
        else
            return args.done() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
        if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
        return cdDoor(open);
    }

    static int where(Device& device, Cursor& args, std::string& reply)
    {
        if (!args.accept({"destination"}) && !args.accept({"source"}))
            return args.done() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
        if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
        if (device.hasVideo()) reply = "0 0 " + std::to_string(device.width()) + " " + std::to_string(device.height());
        return 0;
    }

    static int put(Device& device, Cursor& args)
    {
        if (!args.accept({"window", "at"}) && !args.accept({"destination", "at"}))
            return args.done() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
        long long r[4];
        for (auto& v : r) {
            int code = 0;
            if (!readUnits(args, v, code)) return code;
        }
        if (!args.done()) return MCIERR_UNRECOGNIZED_KEYWORD;
        return device.putRectangle(r[0], r[1], r[2], r[3]);
    }

    std::map<std::string, std::unique_ptr<Device>> devices_;
};

std::unique_ptr<MediaEngine>& engineSlot()
{
    static std::unique_ptr<MediaEngine> engine;
    return engine;
}

void logCommand(std::string_view command, int code, const std::string& reply)
{
    const char* path = std::getenv("ZELKO_MCI_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%.*s\t%d\t%s\n", static_cast<int>(command.size()), command.data(), code, reply.c_str());
        std::fclose(f);
    }
}

}  // namespace

void setMediaEngine(std::unique_ptr<MediaEngine> engine)
{
    engineSlot() = std::move(engine);
}

int mciSendString(std::string_view command, char* reply, int replyLength, std::uintptr_t /*callback*/)
{
    auto& engine = engineSlot();
    if (!engine) engine = std::make_unique<SystemEngine>();
    std::string text;
    const int code = engine->send(command, text);
    if (reply && replyLength > 0) {
        const size_t n = std::min(text.size(), static_cast<size_t>(replyLength - 1));
        std::memcpy(reply, text.data(), n);
        reply[n] = '\0';
    }
    logCommand(command, code, text);
    return code;
}

}  // namespace platform
