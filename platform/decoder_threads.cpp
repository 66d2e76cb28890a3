/*
 * Fits a video decoder's thread count to its picture size. A probe on the decoder's sink pad sees
 * each caps event before the decoder does, takes the width and height from it and sets
 * max-threads. The probe stays in place, so a new format in mid-stream sets the count again.
 */
#include "platform/decoder_threads.h"

#include <gst/video/gstvideodecoder.h>

#include <algorithm>
#include <thread>

namespace platform {

namespace {

// One thread for each picture of this size, on processors enough.
constexpr long long kPixelsPerThread = 640LL * 360;

// The decoder reads its thread count when it opens for a format, on the
// format's event: this runs just before, on the same thread.
GstPadProbeReturn onFormat(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* format = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    gint width = 0, height = 0;
    if (!format || !gst_structure_get_int(format, "width", &width) || !gst_structure_get_int(format, "height", &height))
        return GST_PAD_PROBE_OK;
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (GstElement* decoder = gst_pad_get_parent_element(pad)) {
        g_object_set(decoder, "max-threads", decoderThreadsFor(width, height, processors), nullptr);
        gst_object_unref(decoder);
    }
    return GST_PAD_PROBE_OK;
}

}  // namespace

int decoderThreadsFor(int width, int height, int processors)
{
    const long long pixels = static_cast<long long>(std::max(width, 0)) * std::max(height, 0);
    // Rounded up: 854 × 480 is 409920 pixels, more than one share of 230400, so 2 threads; 1920 ×
    // 1080 is exactly 9 shares, cut to 8 on 8 processors.
    const long long wanted = (pixels + kPixelsPerThread - 1) / kPixelsPerThread;
    // At least two threads, except on one processor, where the inner min keeps the lower bound
    // from passing the upper, as clamp requires.
    return static_cast<int>(std::clamp<long long>(wanted, std::min(2, processors), processors));
}

void sizeDecoderThreads(GstElement* element)
{
    if (!GST_IS_VIDEO_DECODER(element)) return;
    GParamSpec* threads = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
    // g_object_set takes the value as a plain int argument, so the property must be of that type.
    if (!threads || G_PARAM_SPEC_VALUE_TYPE(threads) != G_TYPE_INT) return;
    if (GstPad* sink = gst_element_get_static_pad(element, "sink")) {
        gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onFormat, nullptr, nullptr);
        gst_object_unref(sink);
    }
}

}  // namespace platform
