#include "platform/media_sinks.h"
#include "platform/decoder_ranks.h"
#include "platform/decoder_threads.h"
#include "platform/gl_display.h"
#include "platform/painted_sink.h"
#include "platform/x_window.h"

#include <gst/video/videooverlay.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

namespace platform::media {
namespace {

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
    sizeDecoderThreads(element);
    preferLightDecodersFor(element);
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "fluiddec") == 0 && !soundFont().empty())
        g_object_set(element, "soundfont", soundFont().c_str(), nullptr);
}

// Every pulsesink shares one sound-server thread, freed when the last of them
// leaves READY. A decoder thread still autoplugging can find the sink READY,
// then lock that thread after the sink was closed under it and the thread
// freed: the process aborts (seen closing a damaged file mid-open). One idle
// sink held in READY for the life of the process keeps the thread alive. Its
// client name is its own, so later sinks never share its connection, which
// stays dead after a sound-server restart.
void keepSoundServerThread(const char* client)
{
    static std::mutex guard;
    static GstElement* keeper = nullptr;  // held to the end on purpose
    const std::lock_guard<std::mutex> lock(guard);
    if (keeper) return;
    gst::Element idle = gst::sink(gst_element_factory_make("pulsesink", nullptr));
    if (!idle) return;
    const std::string name = std::string(client ? client : "zelko") + " sound thread";
    g_object_set(idle.get(), "client-name", name.c_str(), nullptr);
    if (gst_element_set_state(idle.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) keeper = idle.release();
    else gst_element_set_state(idle.get(), GST_STATE_NULL);
}

}  // namespace

bool gstReady()
{
    static const bool ready = [] {
        GError* raw = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &raw);
        const gst::Error error(raw);
        if (ok) preferLightDecoders();
        return ok;
    }();
    return ready;
}

gst::Element makeAudioSink(const char* client)
{
    keepSoundServerThread(client);
    if (gst::Element pulse = gst::sink(gst_element_factory_make("pulsesink", nullptr))) {
        if (client) g_object_set(pulse.get(), "client-name", client, nullptr);
        const bool answers = gst_element_set_state(pulse.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(pulse.get(), GST_STATE_NULL);
        if (answers) return pulse;
    }
    return gst::sink(gst_element_factory_make("autoaudiosink", nullptr));
}

std::vector<VideoOutput> videoOutputs(const Output& output)
{
    if (output.window == 0) return {VideoOutput::Nowhere};
    std::vector<VideoOutput> kinds;
    const NativeDisplay& display = output.display;
    // The GL sink scales into the window and honours the render rectangle;
    // the plain X sink only draws at the video's own size, but needs no GL
    // on the display. Both only into a window that is there: one that is
    // not would end the process inside the sink.
    if (display.kind == DisplayKind::X11 && display.connection) {
        if (!windowExists(output.window, display.connection)) return {VideoOutput::Nowhere};
        kinds = {VideoOutput::Gl, VideoOutput::X};
    }
    if (display.kind != DisplayKind::Absent && output.pictures) kinds.push_back(VideoOutput::Painted);
    kinds.push_back(VideoOutput::Nowhere);
    return kinds;
}

namespace {

gst::Element drawingSink(const char* factory, std::uintptr_t window)
{
    gst::Element sink = gst::sink(gst_element_factory_make(factory, nullptr));
    if (sink && GST_IS_VIDEO_OVERLAY(sink.get())) {
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink.get()), static_cast<guintptr>(window));
        // The window's clicks and keys stay the window's (a double click,
        // Escape): a sink that took them would swallow them over the picture.
        gst_video_overlay_handle_events(GST_VIDEO_OVERLAY(sink.get()), FALSE);
    }
    return sink;
}

// Decoded frames paced by the clock, drawn nowhere: a sink that accepts
// anything would let playbin skip decoding altogether.
gst::Element nowhereSink()
{
    gst::Element sink = gst::sink(gst_element_factory_make("fakevideosink", nullptr));
    if (!sink) sink = gst::sink(gst_element_factory_make("fakesink", nullptr));
    if (sink) g_object_set(sink.get(), "sync", TRUE, nullptr);
    return sink;
}

}  // namespace

gst::Element makeVideoSink(VideoOutput kind, const Output& output)
{
    switch (kind) {
    case VideoOutput::Gl: {
        gst::Element sink = drawingSink("glimagesink", output.window);
        if (sink && !useToolkitGlDisplay(sink.get(), output.display.connection)) return nullptr;
        return sink;
    }
    case VideoOutput::X: {
        gst::Element sink = drawingSink("ximagesink", output.window);
        if (sink) g_object_set(sink.get(), "display", displayName(output.display.connection).c_str(), nullptr);
        return sink;
    }
    case VideoOutput::Painted: return makePaintedSink(output.window, output.pictures);
    case VideoOutput::Nowhere: break;
    }
    return nowhereSink();
}

void watchForMidi(GstElement* playbin)
{
    g_signal_connect(playbin, "deep-element-added", G_CALLBACK(onDeepElementAdded), nullptr);
}

}  // namespace platform::media
