// The lighter decoder for the profiles it decodes exactly as the general
// codec library does, and the engine's own choice for every other stream.
#include "platform/decoder_ranks.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A successful find hands over a reference, which is dropped at once; after that the pointer is
// only compared with null. The lookup reads the plugin registry, so gst_init must have run, which
// the fixture's SetUpTestSuite sees to.
bool installed(const char* factory)
{
    GstElementFactory* found = gst_element_factory_find(factory);
    if (found) gst_object_unref(found);
    return found != nullptr;
}

class DecoderChoice : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gst_init(nullptr, nullptr); }

    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/zelko-decoder-choice-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A 640x360 H.264 clip from `encoder` (its caps after it), with AAC sound.
    std::string clip(const std::string& name, const std::string& encoder)
    {
        // The muxer is named m so that the sound, a second branch of the same pipeline, can be
        // linked into it. Twenty frames at 25 a second make 0.8 s of video. Any failure, such as a
        // missing encoder, comes back as an empty path, which callers must check.
        const std::string path = folder_ + "/" + name;
        const std::string command =
            "gst-launch-1.0 -q videotestsrc num-buffers=20 ! video/x-raw,width=640,height=360,framerate=25/1 ! " +
            encoder + " ! h264parse ! mp4mux name=m ! filesink location=" + path +
            " audiotestsrc num-buffers=20 ! audioconvert ! avenc_aac ! m. 2>/dev/null";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }

    std::string folder_;
};

// Filled through a raw pointer by the two callbacks below while the pipeline runs, and read only
// once decode() has stopped it.
struct Decoded {
    std::vector<std::string> decoders;  // the factories of the decoders plugged
    std::string pictures;               // a digest of every decoded picture, in order
};

void noteDecoder(GstBin*, GstBin*, GstElement* element, gpointer data)
{
    // An element that was not made by a factory has none, hence the null checks. The name belongs
    // to the factory; push_back copies it.
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (klass && std::strstr(klass, "Decoder"))
        static_cast<Decoded*>(data)->decoders.push_back(GST_OBJECT_NAME(factory));
}

// Appends 40 hex digits per buffer, so 20 pictures give 800 characters. Two digests match only if
// the pictures agree in content, number and order. Returning OK lets the buffer travel on to the
// sink.
GstPadProbeReturn digest(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        gchar* sum = g_compute_checksum_for_data(G_CHECKSUM_SHA1, map.data, map.size);
        static_cast<Decoded*>(data)->pictures += sum;
        g_free(sum);
        gst_buffer_unmap(buffer, &map);
    }
    return GST_PAD_PROBE_OK;
}

// `clip` decoded to the end, its pictures as I420: in the engine's decoding
// bin, with the light choice when `light`, or by `forced` alone.
Decoded decode(const std::string& clip, bool light, const char* forced = nullptr)
{
    Decoded out;
    // With `forced` no element is called "decoding", so the lookup further down finds nothing and
    // `light` has no effect.
    const std::string video = forced ? std::string("qtdemux ! h264parse ! ") + forced : "decodebin name=decoding";
    const std::string description = "filesrc location=" + clip + " ! " + video +
                                    " ! videoconvert ! video/x-raw,format=I420 ! fakesink name=pictures sync=false";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) return out;
    // Connected after parsing, so only elements added later are noted: those the decoding bin
    // plugs, not a `forced` decoder written in the description.
    g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(noteDecoder), &out);
    if (GstElement* decodebin = gst_bin_get_by_name(GST_BIN(pipeline), "decoding")) {
        // Must come before the pipeline starts, since the bin picks its decoders once data flows.
        if (light) preferLightDecodersFor(decodebin);
        gst_object_unref(decodebin);
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "pictures");
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    // Also in place before the start, so that the first picture is counted.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, digest, &out, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                 static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // A timeout (no message) or an error discards the partial digest, so empty pictures mean the
    // clip was not decoded to its end.
    if (!end || GST_MESSAGE_TYPE(end) != GST_MESSAGE_EOS) out.pictures.clear();
    if (end) gst_message_unref(end);
    gst_object_unref(bus);
    // Going to NULL stops the streaming threads, so nothing writes to `out` after this; GStreamer
    // also requires it before the last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return out;
}

bool has(const std::vector<std::string>& names, const char* name)
{
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

TEST_F(DecoderChoice, OnlyTheProfilesTheLightDecoderPlaysExactly)
{
    struct Case {
        const char* caps;
        // Null means that the choice must be left to the engine.
        const char* light;  // when installed
    };
    const Case cases[] = {
        {"video/x-h264, stream-format=avc, profile=constrained-baseline", "openh264dec"},
        {"video/x-h264, stream-format=avc, profile=baseline", nullptr},
        {"video/x-h264, stream-format=avc, profile=main", nullptr},
        {"video/x-h264, stream-format=avc, profile=high", nullptr},
        {"video/x-h264, stream-format=avc", nullptr},
        {"audio/mpeg, mpegversion=4, stream-format=raw, profile=lc", "faad"},
        {"audio/mpeg, mpegversion=4, stream-format=raw, profile=ssr", nullptr},
        {"audio/mpeg, mpegversion=1, layer=3", nullptr},
        {"video/x-h265, profile=main", nullptr},
    };
    for (const Case& c : cases) {
        GstCaps* caps = gst_caps_from_string(c.caps);
        ASSERT_NE(caps, nullptr) << c.caps;
        // Compared after the caps are released, so the returned name must not point into them.
        const char* chosen = lightDecoderFor(caps);
        gst_caps_unref(caps);
        // Where the light decoder is not installed, null is expected instead; EXPECT_STREQ takes
        // two nulls as equal.
        const char* expected = c.light && installed(c.light) ? c.light : nullptr;
        EXPECT_STREQ(chosen, expected) << c.caps;
    }
    EXPECT_EQ(lightDecoderFor(nullptr), nullptr);
}

TEST_F(DecoderChoice, AConstrainedBaselineClipIsDecodedLightlyToTheSamePictures)
{
    if (!installed("openh264dec") || !installed("openh264enc") || !installed("avdec_h264") || !installed("faad"))
        GTEST_SKIP() << "the light or the general decoders are not installed";
    const std::string path = clip("baseline.mp4", "openh264enc");
    ASSERT_FALSE(path.empty());
    const Decoded light = decode(path, true);
    EXPECT_TRUE(has(light.decoders, "openh264dec"));
    EXPECT_FALSE(has(light.decoders, "avdec_h264"));
    // Checked first, because two failed runs would both be empty and compare equal.
    ASSERT_FALSE(light.pictures.empty());
    const Decoded general = decode(path, false, "avdec_h264");
    ASSERT_FALSE(general.pictures.empty());
    EXPECT_EQ(light.pictures, general.pictures);
}

TEST_F(DecoderChoice, AHighProfileClipKeepsTheEnginesDecoder)
{
    if (!installed("x264enc") || !installed("avdec_h264")) GTEST_SKIP() << "no high-profile encoder or general decoder";
    // The caps filter after the encoder holds it to the high profile. The light choice is switched
    // on below all the same, to show that it leaves this stream alone.
    const std::string path = clip("high.mp4", "x264enc ! video/x-h264,profile=high");
    ASSERT_FALSE(path.empty());
    const Decoded light = decode(path, true);
    EXPECT_TRUE(has(light.decoders, "avdec_h264"));
    EXPECT_FALSE(has(light.decoders, "openh264dec"));
    EXPECT_FALSE(light.pictures.empty());
}

}  // namespace
}  // namespace platform
