// Which of Qt's window platforms the programs start on.
#include <cstdlib>

#include "toolkit/internal.h"

namespace tk::detail {
namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

// The programs place their own windows, dock at a screen edge, read the
// pointer there and hand a native window to the video sink: all of it works
// through an X display, and none of it on Wayland. So in a Wayland session
// that offers an X display they start on it, unless the user chose a
// platform. The choice is the programs' own: the programs they start do
// not inherit it.
XwaylandPreference::XwaylandPreference()
{
    if (isSet("QT_QPA_PLATFORM") || !isSet("DISPLAY")) return;
    // Wayland after all if the X display cannot be reached.
    setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
    chosen_ = true;
}

XwaylandPreference::~XwaylandPreference()
{
    if (chosen_) unsetenv("QT_QPA_PLATFORM");
}

}  // namespace tk::detail
