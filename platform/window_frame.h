// The frame the desktop's window manager puts around a window, known before
// the window is first shown, so that it can be placed whole on the screen.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Asks the window manager for the frame it would give the native window
// `window` (waiting a fraction of a second at most). None when there is no
// display, no window manager that answers, or no such window.
std::optional<FrameExtents> frameExtents(std::uintptr_t window);

}  // namespace platform
