// The video window: its picture kept filling it, full screen and back, the
// mouse watch that brings the controls forward over a full-screen video, and
// where the window goes when it is sized to a newly opened video.
#pragma once

#include <optional>
#include <utility>

#include "toolkit/toolkit.h"

namespace zelvora {

void fitPicture();
void fullScreen();
void normalSize();
void mouseWatch();
void videoActivated();
bool videoCanClose();

// Sizes the video window to a video of `width` x `height`: scaled down (aspect
// kept) to fit the screen's available area, and placed clear of the main
// window until the user has moved or sized it; the user's place is kept after.
void sizeVideoWindow(int width, int height);

// Where the user put the video window, when the user has moved or sized it:
// its framed place, full screen or not. Null while the player places it.
std::optional<std::pair<int, int>> userVideoPlace();
// Puts the window back where the user had it, as if just moved there.
void restoreUserVideoPlace(int left, int top);

// Where a window of `width` x `height` (frame included) goes so that it does
// not cover `main`: above it, else to its right, else to its left, inside
// `area`; `fallback` moved inside `area` when none of those has room.
tk::Rect placeBeside(const tk::Rect& main, int width, int height, const tk::Rect& area, const tk::Rect& fallback);

// The video window's own events; and the main window's buttons and timer for it.
void bindVideoWindow(tk::Window& video);
void bindFullScreen(tk::Window& main);

}  // namespace zelvora
