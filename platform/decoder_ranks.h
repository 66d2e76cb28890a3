// Which decoders the engine prefers in this process. Private to platform/.
#pragma once

namespace platform {

// Raises the lighter of equally ranked decoders above the rest, once the
// engine is initialised: the first choice among equals goes by name, and for
// MPEG audio that is the decoder library that loads every codec there is.
void preferLightDecoders();

}  // namespace platform
