// GL elements draw on the toolkit's own X server, handed to them through the
// engine's context mechanism. Left to themselves they open a
// display of their own, chosen from the environment: in a Wayland session
// a Wayland one, which then takes the X window it is given for a Wayland
// surface and the process dies.
#pragma once

#include <gst/gst.h>

#include <cstdint>

namespace platform::media {

// Hands `element` (a GL sink, made already, or a bin that holds GL elements)
// a GL display on the X server of the toolkit's connection `connection` (an
// Xlib Display*). One GL display serves every video of the process. False
// when none can be made: the GL sink must then not be used.
bool useToolkitGlDisplay(GstElement* element, std::uintptr_t connection);

}  // namespace platform::media
