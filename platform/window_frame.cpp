/*
 * Reads a window's frame sizes from its _NET_FRAME_EXTENTS property, over a separate X connection
 * opened and closed within the call. If the property cannot be read and a window manager runs, it
 * sends a request by way of the root window and polls until the property appears or 300 ms have
 * passed. The X error handler it swaps in meanwhile is process-wide, so the previous one is put
 * back before returning.
 */
#include "platform/window_frame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace platform {

namespace {

struct DisplayClose {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayRef = std::unique_ptr<Display, DisplayClose>;

struct XFreeDeleter {
    void operator()(unsigned char* p) const { XFree(p); }
};

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<FrameExtents> readExtents(Display* dpy, ::Window window, Atom extents)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(dpy, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &raw) !=
        Success)
        return std::nullopt;
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    // A window without the property still yields Success, with type None and count 0, so the shape
    // of the reply has to be checked too.
    if (type != XA_CARDINAL || format != 32 || count != 4 || !data) return std::nullopt;
    // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Linux, so reading them as
    // ints would give wrong values.
    const auto* v = reinterpret_cast<const long*>(data.get());
    return FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
}

// Without one nobody would answer the request: no use waiting.
bool windowManagerRuns(Display* dpy)
{
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &raw) != Success)
        return false;
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    return type == XA_WINDOW && count == 1;
}

}  // namespace

std::optional<FrameExtents> frameExtents(std::uintptr_t handle)
{
    const char* name = std::getenv("DISPLAY");
    if (!handle || !name || !*name) return std::nullopt;
    DisplayRef dpy(XOpenDisplay(nullptr));
    if (!dpy) return std::nullopt;
    // A window that is gone must not end the process with an X error.
    auto previous = XSetErrorHandler(ignoreXError);
    const ::Window window = static_cast<::Window>(handle);
    const Atom extents = XInternAtom(dpy.get(), "_NET_FRAME_EXTENTS", False);
    std::optional<FrameExtents> found = readExtents(dpy.get(), window, extents);
    if (!found && windowManagerRuns(dpy.get())) {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom(dpy.get(), "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        XSendEvent(dpy.get(), DefaultRootWindow(dpy.get()), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
        XSync(dpy.get(), False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        // Reads before it looks at the clock, so the property is tried at least once, then about
        // every 10 ms.
        while (!(found = readExtents(dpy.get(), window, extents)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Errors arrive asynchronously: this round trip brings in any still pending while ignoreXError
    // is installed, before the previous handler takes over again.
    XSync(dpy.get(), False);
    XSetErrorHandler(previous);
    return found;
}

}  // namespace platform
