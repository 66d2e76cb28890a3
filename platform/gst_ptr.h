// One owner per GStreamer and GLib object: each pointer kind frees with the
// call its object needs, so no path can forget or double an unref.
#pragma once

#include <gst/gst.h>

#include <memory>

namespace platform::gst {

struct ObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct MessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct CapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct IteratorFree {
    void operator()(GstIterator* it) const { gst_iterator_free(it); }
};
struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using Object = std::unique_ptr<T, ObjectUnref>;
using Element = Object<GstElement>;
using Bus = Object<GstBus>;
using Pad = Object<GstPad>;
using Message = std::unique_ptr<GstMessage, MessageUnref>;
using Caps = std::unique_ptr<GstCaps, CapsUnref>;
using Iterator = std::unique_ptr<GstIterator, IteratorFree>;
using Text = std::unique_ptr<gchar, GFree>;
using Error = std::unique_ptr<GError, ErrorFree>;
// A plain GLib object (GIO's sockets and streams, say), not a GStreamer one.
template <typename T>
using GObj = std::unique_ptr<T, GObjectUnref>;

// Takes a new element's floating reference, so the pointer holds a real one.
inline Element sink(GstElement* floating)
{
    return Element(floating ? GST_ELEMENT(gst_object_ref_sink(floating)) : nullptr);
}

// A further reference to an object already owned elsewhere.
template <typename T>
Object<T> share(T* object)
{
    return Object<T>(object ? static_cast<T*>(gst_object_ref(object)) : nullptr);
}

// A GValue that unsets itself.
class Value {
public:
    Value() = default;
    ~Value() { g_value_unset(&value_); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    GValue* get() { return &value_; }

private:
    GValue value_ = G_VALUE_INIT;
};

}  // namespace platform::gst
