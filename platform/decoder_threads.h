// How many threads the engine's software video decoders take. Private to platform/.
#pragma once

#include <gst/gst.h>

namespace platform {

// Sizes the threads of `element`, when it is a video decoder that lets them
// be chosen, to the picture it is given; anything else is left alone.
void sizeDecoderThreads(GstElement* element);

// The threads a picture of `width` × `height` is decoded with on
// `processors` processors.
int decoderThreadsFor(int width, int height, int processors);

}  // namespace platform
