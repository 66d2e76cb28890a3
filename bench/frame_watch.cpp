#include "bench/frame_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <set>

namespace zelko::bench {

namespace {

// Bright, distinct colours along the row: five bars or more.
bool showsBars(XImage* row, int width)
{
    std::set<unsigned long> bars;
    for (int x = 0; x < width; x += 2) {
        const unsigned long p = XGetPixel(row, x, 0);
        const unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (r > 0x90 || g > 0x90 || b > 0x90) bars.insert(((r >> 6) << 4) | ((g >> 6) << 2) | (b >> 6));
    }
    return bars.size() >= 5;
}

// One row a quarter down the window, read from the screen itself, not the
// window: what is really shown there. False while the window is not shown.
bool rowShowsBars(Display* display, Window window)
{
    XWindowAttributes a{};
    int x = 0, y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable || a.width <= 8 ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return false;
    XImage* row = XGetImage(display, DefaultRootWindow(display), x, y + a.height / 4, a.width, 1, AllPlanes, ZPixmap);
    if (!row) return false;
    const bool bars = showsBars(row, a.width);
    XDestroyImage(row);
    return bars;
}

}  // namespace

void FrameWatch::run()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    while (!stop_) {
        if (rowShowsBars(display, static_cast<Window>(window_))) {
            when_ = Clock::now();
            seen_ = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);
}

}  // namespace zelko::bench
