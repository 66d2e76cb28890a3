#include "platform/x_window.h"

#include <X11/Xlib.h>

#include <memory>
#include <mutex>

namespace platform::media {
namespace {

int trapXError(Display*, XErrorEvent*) { return 0; }

// The video sink asks the X server about the window it draws in, from its own
// thread; once the window's owner destroys it, the answer is an error, and
// Xlib's default handler ends the process on any error. A window that is gone
// is no reason to end a player: those errors are dropped, any other goes on
// to the handler that was there before.
XErrorHandler otherXErrors = nullptr;

int dropGoneWindowErrors(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    return otherXErrors ? otherXErrors(display, error) : 0;
}

struct CloseDisplay {
    void operator()(Display* dpy) const { XCloseDisplay(dpy); }
};

}  // namespace

std::string displayName(std::uintptr_t connection)
{
    return connection ? DisplayString(reinterpret_cast<Display*>(connection)) : "";
}

bool windowExists(std::uintptr_t handle, std::uintptr_t connection)
{
    if (!connection) return false;
    const std::unique_ptr<Display, CloseDisplay> dpy(XOpenDisplay(displayName(connection).c_str()));
    if (!dpy) return false;
    XSync(dpy.get(), False);
    auto previous = XSetErrorHandler(trapXError);
    XWindowAttributes attributes;
    const Status found = XGetWindowAttributes(dpy.get(), static_cast<Window>(handle), &attributes);
    XSync(dpy.get(), False);
    XSetErrorHandler(previous);
    return found != 0;
}

void surviveGoneWindows()
{
    static std::once_flag once;
    std::call_once(once, [] { otherXErrors = XSetErrorHandler(dropGoneWindowErrors); });
}

void exposeChildren(std::uintptr_t window, std::uintptr_t connection)
{
    if (!window || !connection) return;
    surviveGoneWindows();  // the window may be gone by now
    Display* dpy = reinterpret_cast<Display*>(connection);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, static_cast<Window>(window), &root, &parent, &children, &count)) return;
    const std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
    for (unsigned i = 0; i < count; ++i) {
        XEvent event{};
        event.xexpose.type = Expose;
        event.xexpose.display = dpy;
        event.xexpose.window = children[i];
        event.xexpose.count = 0;
        XSendEvent(dpy, children[i], False, ExposureMask, &event);
    }
    XFlush(dpy);
}

}  // namespace platform::media
