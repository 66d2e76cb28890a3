// A video sink that hands each decoded picture to the toolkit's picture
// host, which paints it into the window: where the engine cannot draw into
// a window of the toolkit's display itself (a Wayland surface belongs to
// the toolkit alone), or where every sink that draws has failed.
#pragma once

#include "platform/display.h"
#include "platform/gst_ptr.h"

#include <cstdint>

namespace platform::media {

// Null when the machine lacks the element it is built on.
gst::Element makePaintedSink(std::uintptr_t window, PictureHost* host);

}  // namespace platform::media
