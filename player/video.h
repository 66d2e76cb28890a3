// The video window: its picture kept in shape in it, shown for play without
// burying the panel, full screen and back (the buttons, a double click,
// Escape), and the mouse watch that brings the controls forward over a
// full-screen picture and hides them and the pointer when the mouse rests.
#pragma once

#include "toolkit/toolkit.h"

namespace zelvora {

// The largest area of a `videoWidth` x `videoHeight` picture's shape, in the
// middle of a client area of `width` x `height`; the whole area for a
// picture without a size.
tk::Rect pictureArea(int width, int height, int videoWidth, int videoHeight);

void fitPicture();
void fullScreen();
void normalSize();
void toggleFullScreen();  // a double click on the picture
void leaveFullScreen();   // Escape
void mouseWatch();
void videoActivated();
bool videoCanClose();

// Shows the window for play: above the panel only in full screen.
void showVideoWindow();
// Hides it, out of full screen first: nothing plays in it now.
void closeVideoWindow();

// The video window's own events; and the main window's buttons, keys and timer for it.
void bindVideoWindow(tk::Window& video);
void bindFullScreen(tk::Window& main);

}  // namespace zelvora
