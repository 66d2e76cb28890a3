// The first-frame peer: a bare program that plays a file with playbin into
// the same kind of sink the player draws with (the GL sink, in an X window of
// the picture's size) and the same sound server's sink. Prints the
// milliseconds from the start of GStreamer to the picture on the screen.
#include <X11/Xlib.h>
#include <gst/gst.h>
#include <gst/video/videooverlay.h>

#include <cstdio>
#include <cstdlib>

#include "bench/frame_watch.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_first_frame_peer FILE WIDTH HEIGHT\n");
        return 2;
    }
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, std::atoi(argv[2]), std::atoi(argv[3]), 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent e; XNextEvent(display, &e) == 0 && e.type != MapNotify;) {}
    zelko::bench::FrameWatch watch(window);
    const auto start = zelko::bench::FrameWatch::Clock::now();

    gst_init(&argc, &argv);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("glimagesink", nullptr);
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), window);
    gchar* uri = gst_filename_to_uri(argv[1], nullptr);
    g_object_set(playbin, "uri", uri, "video-sink", sink, "audio-sink", gst_element_factory_make("pulsesink", nullptr),
                 nullptr);
    g_free(uri);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    for (int i = 0; i < 10000 && !watch.seen(); ++i) g_usleep(1000);

    const bool seen = watch.seen();
    if (seen)
        std::printf("first_frame_ms %.1f\n", std::chrono::duration<double, std::milli>(watch.when() - start).count());
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    XCloseDisplay(display);
    return seen ? 0 : 1;
}
