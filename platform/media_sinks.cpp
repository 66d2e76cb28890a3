#include "platform/media_sinks.h"
#include "platform/decoder_ranks.h"

#include <gst/video/videooverlay.h>
#include <unistd.h>

#include <cstring>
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
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "fluiddec") == 0 && !soundFont().empty())
        g_object_set(element, "soundfont", soundFont().c_str(), nullptr);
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

gst::Element makeAudioSink()
{
    if (gst::Element pulse = gst::sink(gst_element_factory_make("pulsesink", nullptr))) {
        const bool answers = gst_element_set_state(pulse.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(pulse.get(), GST_STATE_NULL);
        if (answers) return pulse;
    }
    return gst::sink(gst_element_factory_make("autoaudiosink", nullptr));
}

gst::Element makeVideoSink(std::uintptr_t window, const char* sinkName)
{
    if (sinkName) {
        gst::Element sink = gst::sink(gst_element_factory_make(sinkName, nullptr));
        if (sink && GST_IS_VIDEO_OVERLAY(sink.get()))
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink.get()), static_cast<guintptr>(window));
        return sink;
    }
    // Decoded frames paced by the clock, drawn nowhere: a sink that accepts
    // anything would let playbin skip decoding altogether.
    gst::Element sink = gst::sink(gst_element_factory_make("fakevideosink", nullptr));
    if (!sink) sink = gst::sink(gst_element_factory_make("fakesink", nullptr));
    if (sink) g_object_set(sink.get(), "sync", TRUE, nullptr);
    return sink;
}

void watchForMidi(GstElement* playbin)
{
    g_signal_connect(playbin, "deep-element-added", G_CALLBACK(onDeepElementAdded), nullptr);
}

}  // namespace platform::media
