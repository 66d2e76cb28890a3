#include "platform/x_window.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

namespace platform::media {
namespace {

int trapXError(Display*, XErrorEvent*) { return 0; }

struct CloseDisplay {
    void operator()(Display* dpy) const { XCloseDisplay(dpy); }
};

}  // namespace

bool windowExists(std::uintptr_t handle)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    const std::unique_ptr<Display, CloseDisplay> dpy(XOpenDisplay(nullptr));
    if (!dpy) return false;
    XSync(dpy.get(), False);
    auto previous = XSetErrorHandler(trapXError);
    XWindowAttributes attributes;
    const Status found = XGetWindowAttributes(dpy.get(), static_cast<Window>(handle), &attributes);
    XSync(dpy.get(), False);
    XSetErrorHandler(previous);
    return found != 0;
}

}  // namespace platform::media
