// Which decoders the engine prefers in this process. Private to platform/.
#pragma once

#include <gst/gst.h>

namespace platform {

// Raises the lighter of equally ranked decoders above the rest, once the
// engine is initialised: the first choice among equals goes by name, and for
// MPEG audio that is the decoder library that loads every codec there is.
void preferLightDecoders();

// When `element` is a decoding bin, has it try a lighter decoder first for
// the streams that decoder plays exactly as the general codec library does,
// and leaves every other stream to the engine's own choice.
void preferLightDecodersFor(GstElement* element);

// The decoder `preferLightDecodersFor` puts first for a stream of `caps`
// (one structure, its profile named); null where the engine's order stands.
const char* lightDecoderFor(const GstCaps* caps);

}  // namespace platform
