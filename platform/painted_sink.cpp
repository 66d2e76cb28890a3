/*
 * Builds an appsink that turns the frames a pipeline delivers into Pictures and passes them to a
 * PictureHost for the given window. The preroll and sample signals both lead to handOver, which
 * pulls the sample, maps its pixels and shows them. Each Picture shares ownership of its mapping,
 * so the pixels stay readable until the last copy of the picture is gone. Both handlers read one
 * heap-allocated Target whose host is a plain pointer, so the host must outlive the signals.
 */
#include "platform/painted_sink.h"

#include <gst/video/video.h>

namespace platform::media {
namespace {

// 32-bit pixels in the order the host paints without converting them: one
// word per pixel, its high byte unused.
#if G_BYTE_ORDER == G_LITTLE_ENDIAN
constexpr const char* kPictureCaps = "video/x-raw,format=BGRx";
#else
constexpr const char* kPictureCaps = "video/x-raw,format=xRGB";
#endif

struct Target {
    std::uintptr_t window;
    PictureHost* host;
};

// One sample's pixels, mapped for as long as the host holds them.
class MappedSample {
public:
    explicit MappedSample(GstSample* sample) : sample_(sample)
    {
        GstVideoInfo info;
        GstCaps* caps = gst_sample_get_caps(sample);
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        // The order of the tests matters: a sample can lack caps or a buffer, and the mapping
        // needs an info that was filled successfully.
        mapped_ = caps && buffer && gst_video_info_from_caps(&info, caps) &&
                  gst_video_frame_map(&frame_, &info, buffer, GST_MAP_READ);
    }
    ~MappedSample()
    {
        // A frame that failed to map must not be unmapped, but the sample reference taken over by
        // the constructor is dropped either way.
        if (mapped_) gst_video_frame_unmap(&frame_);
        gst_sample_unref(sample_);
    }
    // A copy would unmap and unref the same sample a second time.
    MappedSample(const MappedSample&) = delete;
    MappedSample& operator=(const MappedSample&) = delete;

    bool mapped() const { return mapped_; }
    Picture picture() const
    {
        return {GST_VIDEO_FRAME_WIDTH(&frame_), GST_VIDEO_FRAME_HEIGHT(&frame_),
                GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, 0),
                static_cast<const unsigned char*>(GST_VIDEO_FRAME_PLANE_DATA(&frame_, 0)), nullptr};
    }

private:
    GstSample* sample_;
    GstVideoFrame frame_{};
    bool mapped_ = false;
};

GstFlowReturn handOver(GstElement* sink, const char* pull, gpointer data)
{
    GstSample* sample = nullptr;
    g_signal_emit_by_name(sink, pull, &sample);
    // Having nothing to pull, as at end of stream, is not an error; the flow goes on.
    if (!sample) return GST_FLOW_OK;
    auto mapped = std::make_shared<MappedSample>(sample);
    if (!mapped->mapped()) return GST_FLOW_OK;
    Picture picture = mapped->picture();
    // Without this share the mapping would end with this function and leave the picture's pixel
    // pointer dangling.
    picture.owner = mapped;
    const auto* target = static_cast<const Target*>(data);
    target->host->show(target->window, std::move(picture));
    return GST_FLOW_OK;
}

GstFlowReturn onPreroll(GstElement* sink, gpointer data) { return handOver(sink, "pull-preroll", data); }
GstFlowReturn onSample(GstElement* sink, gpointer data) { return handOver(sink, "pull-sample", data); }

void freeTarget(gpointer data, GClosure*) { delete static_cast<Target*>(data); }

}  // namespace

gst::Element makePaintedSink(std::uintptr_t window, PictureHost* host)
{
    if (!host) return nullptr;
    gst::Element sink = gst::sink(gst_element_factory_make("appsink", nullptr));
    if (!sink) return sink;
    const gst::Caps caps(gst_caps_from_string(kPictureCaps));
    // Only the newest picture matters: one that is late is dropped, not queued.
    g_object_set(sink.get(), "caps", caps.get(), "emit-signals", TRUE, "sync", TRUE, "max-buffers", 1, "drop", TRUE,
                 "qos", TRUE, nullptr);
    auto* target = new Target{window, host};
    g_signal_connect_data(sink.get(), "new-preroll", G_CALLBACK(onPreroll), target, nullptr, GConnectFlags(0));
    // Only this second connection carries freeTarget, so the target both handlers share is deleted
    // once.
    g_signal_connect_data(sink.get(), "new-sample", G_CALLBACK(onSample), target, freeTarget, GConnectFlags(0));
    return sink;
}

}  // namespace platform::media
