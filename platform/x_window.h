// Asking the X server about a window, with Xlib kept out of every other file
// (its macros, None and Status among them, clash with ordinary names).
#pragma once

#include <cstdint>

namespace platform::media {

// Whether `handle` names a window on $DISPLAY. A handle that names none would
// kill the process inside a video sink (X errors are fatal by default), so it
// is checked on a connection of our own.
bool windowExists(std::uintptr_t handle);

// From here on, X errors about a window or drawable that is gone no longer end
// the process; any other error still goes to the handler there before.
void surviveGoneWindows();

}  // namespace platform::media
