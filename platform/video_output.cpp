#include "platform/video_output.h"

#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::media {
namespace {

constexpr const char* kStateKey = "zelko-video-output";

// A bin whose only element until a picture comes is a filter that asks for
// decoded pictures: a pad that accepted anything would let playbin hand it
// the undecoded stream.
struct Deferred {
    enum class Stage { Waiting, Building, Built };
    std::mutex lock;
    std::condition_variable built;
    Stage stage = Stage::Waiting;
    std::vector<VideoOutput> kinds;
    Output output;
    GstElement* bin = nullptr;     // owns this state
    GstElement* filter = nullptr;  // held by the bin
    VideoOutput shownBy = VideoOutput::Nowhere;
    // What the stream has plugged so far: a video parser or decoder, or the
    // first still-image decoder, whose picture may be an audio file's cover
    // art (no frame rate) or a motion JPEG (one).
    bool videoAnnounced = false;
    gst::Element imageDecoder;
};

// A still-image decoder alone, whose decoded picture has no frame rate. Its
// caps are set by the time playbin tells of the picture.
bool showsCoverArt(Deferred& d)
{
    gst::Element decoder;
    {
        const std::lock_guard<std::mutex> hold(d.lock);
        if (d.videoAnnounced || !d.imageDecoder) return false;
        decoder = gst::share(d.imageDecoder.get());
    }
    const gst::Pad pad(gst_element_get_static_pad(decoder.get(), "src"));
    const gst::Caps caps(pad ? gst_pad_get_current_caps(pad.get()) : nullptr);
    GstVideoInfo picture;
    return caps && gst_video_info_from_caps(&picture, caps.get()) && picture.fps_n == 0;
}

Deferred* deferredOf(GstElement* videoOutput)
{
    return videoOutput ? static_cast<Deferred*>(g_object_get_data(G_OBJECT(videoOutput), kStateKey)) : nullptr;
}

// The first kind this machine can make; drawing nowhere for cover art, which
// is no picture to draw, and when none can be made.
gst::Element firstSink(Deferred& d, VideoOutput& kind)
{
    if (!showsCoverArt(d))
        for (const VideoOutput k : d.kinds)
            if (gst::Element sink = makeVideoSink(k, d.output)) {
                kind = k;
                return sink;
            }
    kind = VideoOutput::Nowhere;
    return makeVideoSink(VideoOutput::Nowhere, d.output);
}

// Puts the sink in. One that draws costs most of its time (a GL context) in
// the change to READY that the bin's state gives it here.
void build(Deferred& d)
{
    VideoOutput kind = VideoOutput::Nowhere;
    const gst::Element sink = firstSink(d, kind);
    if (sink) {
        gst_bin_add(GST_BIN(d.bin), sink.get());
        // Linked once it is READY: the link asks the sink's GL filters for
        // caps, and before the sink has its GL context they make one of
        // their own, which every picture then crosses into the sink's.
        gst_element_sync_state_with_parent(sink.get());
        gst_element_link(d.filter, sink.get());
    }
    const std::lock_guard<std::mutex> hold(d.lock);
    d.shownBy = sink ? kind : VideoOutput::Nowhere;
    d.stage = Deferred::Stage::Built;
    d.built.notify_all();
}

// Begins the build on a thread of its own, holding the bin: a stream that
// shows a video parser or decoder has a picture to come, and the sink is
// made while the rest of the stream is being set up.
void buildAhead(Deferred& d)
{
    {
        const std::lock_guard<std::mutex> hold(d.lock);
        d.videoAnnounced = true;
        if (d.stage != Deferred::Stage::Waiting) return;
        d.stage = Deferred::Stage::Building;
    }
    gst::Element bin = gst::share(d.bin);
    try {
        std::thread([bin = std::move(bin)]() mutable {
            if (Deferred* held = deferredOf(bin.get())) build(*held);
            bin.reset();
        }).detach();
    } catch (const std::system_error&) {
        build(d);
    }
}

// Until the sink is there: built here when nothing began it.
void finishBuild(Deferred& d)
{
    std::unique_lock<std::mutex> hold(d.lock);
    if (d.stage == Deferred::Stage::Waiting) {
        d.stage = Deferred::Stage::Building;
        hold.unlock();
        build(d);
        return;
    }
    d.built.wait(hold, [&d] { return d.stage == Deferred::Stage::Built; });
}

const char* klassOf(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
}

bool announcesPicture(const char* klass)
{
    return klass && std::strstr(klass, "Video") &&
           (std::strstr(klass, "Parser") || std::strstr(klass, "Decoder") || std::strstr(klass, "Depayloader"));
}

void onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer videoOutput)
{
    Deferred* d = deferredOf(GST_ELEMENT(videoOutput));
    const char* klass = klassOf(element);
    if (!d || !klass) return;
    if (announcesPicture(klass)) {
        buildAhead(*d);
    } else if (std::strstr(klass, "Decoder/Image")) {
        const std::lock_guard<std::mutex> hold(d->lock);
        if (!d->imageDecoder) d->imageDecoder = gst::share(element);
    }
}

// Playbin tells of a picture before it builds the part of itself that shows
// one: the sink is there by then, and the stream prerolls into it.
void onVideoChanged(GstElement*, gpointer videoOutput)
{
    if (Deferred* d = deferredOf(GST_ELEMENT(videoOutput))) finishBuild(*d);
}

// Should a picture come without that word, its first event waits for the sink.
GstPadProbeReturn onFirstEvent(GstPad*, GstPadProbeInfo*, gpointer videoOutput)
{
    if (Deferred* d = deferredOf(GST_ELEMENT(videoOutput))) finishBuild(*d);
    return GST_PAD_PROBE_REMOVE;
}

gst::Element deferredBin(const std::vector<VideoOutput>& kinds, const Output& output)
{
    gst::Element bin = gst::sink(gst_bin_new(nullptr));
    gst::Element filter = gst::sink(gst_element_factory_make("capsfilter", nullptr));
    if (!bin || !filter) return nullptr;
    const gst::Caps decoded(gst_caps_from_string("video/x-raw(ANY)"));
    g_object_set(filter.get(), "caps", decoded.get(), nullptr);
    gst_bin_add(GST_BIN(bin.get()), filter.get());
    const gst::Pad target(gst_element_get_static_pad(filter.get(), "sink"));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", target.get()));
    gst_pad_add_probe(target.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &onFirstEvent, bin.get(), nullptr);
    auto* d = new Deferred{};
    d->kinds = kinds;
    d->output = output;
    d->bin = bin.get();
    d->filter = filter.get();
    g_object_set_data_full(G_OBJECT(bin.get()), kStateKey, d, [](gpointer p) { delete static_cast<Deferred*>(p); });
    return bin;
}

}  // namespace

gst::Element makeVideoOutput(GstElement* playbin, const std::vector<VideoOutput>& kinds, const Output& output)
{
    if (kinds.empty() || kinds.front() == VideoOutput::Nowhere) return makeVideoSink(VideoOutput::Nowhere, output);
    gst::Element bin = deferredBin(kinds, output);
    if (!bin) return nullptr;
    g_signal_connect(playbin, "deep-element-added", G_CALLBACK(&onElementAdded), bin.get());
    g_signal_connect(playbin, "video-changed", G_CALLBACK(&onVideoChanged), bin.get());
    return bin;
}

VideoOutput shownBy(GstElement* videoOutput)
{
    Deferred* d = deferredOf(videoOutput);
    if (!d) return VideoOutput::Nowhere;
    const std::lock_guard<std::mutex> hold(d->lock);
    return d->shownBy;
}

gst::Element overlayOf(GstElement* videoOutput)
{
    if (!videoOutput || !GST_IS_BIN(videoOutput)) return nullptr;
    return gst::Element(gst_bin_get_by_interface(GST_BIN(videoOutput), GST_TYPE_VIDEO_OVERLAY));
}

}  // namespace platform::media
