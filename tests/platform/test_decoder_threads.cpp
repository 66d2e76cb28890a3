// The threads of a software video decoder sized to its picture: a small
// picture on a machine of many processors is decoded on a few threads, not
// on one per processor, each holding a copy of the decoder's state.
#include "platform/decoder_threads.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;

int threadsNow()
{
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// The process's threads while `clip` sits prerolled in the general codec
// library's decoder, its threads sized or left to the library.
int threadsWhilePrerolled(const std::string& clip, bool sized)
{
    const std::string description =
        "filesrc location=" + clip + " ! qtdemux ! h264parse ! avdec_h264 name=decoder ! fakesink";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) return -1;
    GstElement* decoder = gst_bin_get_by_name(GST_BIN(pipeline), "decoder");
    if (sized) sizeDecoderThreads(decoder);
    gst_object_unref(decoder);
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    const bool prerolled =
        gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS;
    const int threads = prerolled ? threadsNow() : -1;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return threads;
}

TEST(DecoderThreads, ASmallPictureTakesAFewThreadsNotOnePerProcessor)
{
    gst_init(nullptr, nullptr);
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    if (processors < 4) GTEST_SKIP() << "too few processors to tell a few threads from one each";
    GstElementFactory* factory = gst_element_factory_find("avdec_h264");
    if (!factory) GTEST_SKIP() << "no general codec library here";
    gst_object_unref(factory);
    char pattern[] = "/tmp/zelko-decoder-threads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string clip = std::string(pattern) + "/small.mp4";
    ASSERT_EQ(std::system(("gst-launch-1.0 -q videotestsrc num-buffers=10 ! video/x-raw,width=640,height=360 ! "
                           "openh264enc ! h264parse ! mp4mux ! filesink location=" + clip)
                              .c_str()),
              0);
    const int leftToTheLibrary = threadsWhilePrerolled(clip, false);
    const int sized = threadsWhilePrerolled(clip, true);
    fs::remove_all(pattern);
    ASSERT_GT(leftToTheLibrary, 0);
    ASSERT_GT(sized, 0);
    // The library takes one per processor, up to 16; a picture this small, two.
    EXPECT_LE(sized, leftToTheLibrary - (std::min(processors, 16) - 2))
        << sized << " threads sized, " << leftToTheLibrary << " left to the library";
}

}  // namespace
}  // namespace platform
