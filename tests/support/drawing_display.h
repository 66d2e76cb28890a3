// For tests of the media engine without the toolkit: an X connection that
// stands in for the toolkit's, said to the platform once and open to the
// end of the process, as the toolkit's is. Null without an X display.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>

#include "platform/display.h"

namespace zelko::testing {

inline Display* drawingDisplay()
{
    static Display* const display = [] {
        Display* opened = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
        if (opened)
            platform::useDisplay({platform::DisplayKind::X11, reinterpret_cast<std::uintptr_t>(opened)}, nullptr);
        return opened;
    }();
    return display;
}

}  // namespace zelko::testing
