// Where the video window goes for a newly opened stream: sized to its
// picture, scaled down (aspect kept) to the room beside or above the panel
// so that it never covers it, and, once the user has moved or sized it,
// where the user put it.
#pragma once

#include <optional>
#include <utility>

#include "toolkit/toolkit.h"

namespace zelvora {

// Readies the video window for a stream whose picture is `width` x `height`;
// 0 x 0 (sound alone) closes it. In full screen the window stays as it is.
void prepareVideoWindow(int width, int height);

// Where the user put the video window, once the user has moved or sized it:
// its framed place, full screen or not. Null while the player places it.
std::optional<std::pair<int, int>> userVideoPlace();
// Puts the window back where the user had it, as if just moved there.
void restoreUserVideoPlace(int left, int top);

// The place for a video of `width` x `height` framed by `frame`, clear of
// `panel` and inside `area`: at its own size above the panel, else to its
// right, else to its left; when none of those holds it, scaled down into
// whichever shows it largest. Left and top are the frame's, width and
// height the video's own, as the window's properties read.
tk::Rect placeVideo(const tk::Rect& panel, int width, int height, const tk::Window::Margins& frame,
                    const tk::Rect& area);

}  // namespace zelvora
