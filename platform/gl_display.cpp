#include "platform/gl_display.h"

#include "platform/x_window.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace platform::media {
namespace {

// The context type GL elements know a GL display by.
constexpr const char* kGlDisplayType = "gst.gl.GLDisplay";

// The GL library is loaded with the GL sink's plugin; linking it here would
// load it, and the GL driver's dispatch behind it (some 3 MB and 15 ms), for
// every sound file too. So its two calls are looked up in the copy that is
// already there, and never load it.
struct GlLibrary {
    using NewX11Display = GstObject* (*)(const gchar* name);
    using SetDisplay = void (*)(GstContext* context, GstObject* display);
    NewX11Display newX11Display = nullptr;
    SetDisplay setDisplay = nullptr;
};

GlLibrary loadedGlLibrary()
{
    GlLibrary gl;
    void* library = dlopen("libgstgl-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return gl;
    gl.newX11Display = reinterpret_cast<GlLibrary::NewX11Display>(dlsym(library, "gst_gl_display_x11_new"));
    gl.setDisplay = reinterpret_cast<GlLibrary::SetDisplay>(dlsym(library, "gst_context_set_gl_display"));
    dlclose(library);  // only drops the count this call added; the plugin keeps it loaded
    return gl;
}

// A GL display wrapped around the toolkit's connection itself would have no
// one reading its events (the toolkit does, for its own windows), so the
// sink's window would never learn its size and draw nothing. It gets a
// connection of its own to the toolkit's X server, by that server's name.
GstContext* makeGlDisplay(std::uintptr_t connection)
{
    const GlLibrary gl = loadedGlLibrary();
    const std::string name = displayName(connection);
    if (!gl.newX11Display || !gl.setDisplay || name.empty()) return nullptr;
    GstObject* display = gl.newX11Display(name.c_str());
    if (!display) return nullptr;
    GstContext* context = gst_context_new(kGlDisplayType, TRUE);
    gl.setDisplay(context, display);
    gst_object_unref(display);
    return context;
}

struct KeptDisplay {
    std::mutex guard;
    std::uintptr_t connection = 0;
    GstContext* context = nullptr;  // held for the process, or until the toolkit connects again
};

KeptDisplay& kept()
{
    static KeptDisplay k;
    return k;
}

}  // namespace

bool useToolkitGlDisplay(GstElement* element, std::uintptr_t connection)
{
    if (!connection) return false;
    KeptDisplay& k = kept();
    const std::lock_guard<std::mutex> lock(k.guard);
    if (!k.context || k.connection != connection) {
        GstContext* made = makeGlDisplay(connection);
        if (!made) return false;
        if (k.context) gst_context_unref(k.context);
        k.context = made;
        k.connection = connection;
    }
    gst_element_set_context(element, k.context);
    return true;
}

}  // namespace platform::media
