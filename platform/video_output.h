// What a device's playbin shows its picture with, chosen once the stream
// turns out to have one. A sink that draws costs a GL context (and the
// software renderer behind it) before a single frame; built only when a
// picture comes, a sound file never pays for it, and a video file is
// prerolled once, straight into the sink that shows it.
#pragma once

#include "platform/gst_ptr.h"
#include "platform/media_sinks.h"

#include <vector>

namespace platform::media {

// The video sink to give `playbin`: the first of `kinds` (best first, as
// videoOutputs lists them) that this machine can make, built when `playbin`
// finds a picture. Drawing nowhere needs no waiting, so that one is made at
// once.
gst::Element makeVideoOutput(GstElement* playbin, const std::vector<VideoOutput>& kinds, const Output& output);

// What `videoOutput` shows the picture with: Nowhere until it has been built.
VideoOutput shownBy(GstElement* videoOutput);

// The element in `videoOutput` that takes a window and a rectangle to draw
// in; null when it has none (not built yet, or drawing nowhere).
gst::Element overlayOf(GstElement* videoOutput);

}  // namespace platform::media
