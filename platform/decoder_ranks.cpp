#include "platform/decoder_ranks.h"

#include "platform/gst_ptr.h"

#include <cstring>

namespace platform {

namespace {

struct Preference {
    const char* feature;
    unsigned rank;
};

// Each one plays every stream of its kind as well as what it displaces, and
// loads a small library where the other loads hundreds (speech synthesis,
// SVG, video acceleration among them) and tens of megabytes with them.
constexpr Preference kPreferred[] = {
    {"mpg123audiodec", GST_RANK_PRIMARY + 1},  // MPEG audio, layers 1 to 3
};

// A lighter decoder for the streams of one profile that it decodes in full:
// for H.264's constrained baseline, the same pictures byte for byte as the
// general codec library's. When both the picture and the sound of a file
// take one, that library is not loaded, nor the hundreds of libraries and
// tens of megabytes behind it. Later H.264 profiles, whose pictures it
// decodes differently, keep the engine's choice.
struct ProfileChoice {
    const char* media;
    const char* profile;
    const char* decoder;
};

constexpr ProfileChoice kByProfile[] = {
    {"video/x-h264", "constrained-baseline", "openh264dec"},
    {"audio/mpeg", "lc", "faad"},  // AAC's low complexity; MPEG-1 audio names no profile
};

const char* factoryName(const GValue* value) { return GST_OBJECT_NAME(GST_ELEMENT_FACTORY(g_value_get_object(value))); }

bool isDecoder(const GValue* value)
{
    const char* klass =
        gst_element_factory_get_metadata(GST_ELEMENT_FACTORY(g_value_get_object(value)), GST_ELEMENT_METADATA_KLASS);
    return klass && std::strstr(klass, "Decoder");
}

// The caps of the stream that comes out of `pad`. A parser's output is first
// asked about before it has its caps, in the form of its template: what
// comes into the parser names the profile then.
gst::Caps streamCaps(GstPad* pad, GstCaps* caps)
{
    if (gst_caps_is_fixed(caps) || !pad) return gst::Caps(gst_caps_ref(caps));
    // The bin asks through a ghost of the parser's pad.
    const gst::Pad output(GST_IS_GHOST_PAD(pad) ? gst_ghost_pad_get_target(GST_GHOST_PAD(pad))
                                                : gst::share(pad).release());
    const gst::Element parser(output ? gst_pad_get_parent_element(output.get()) : nullptr);
    const gst::Pad input(parser ? gst_element_get_static_pad(parser.get(), "sink") : nullptr);
    const gst::Pad upstream(input ? gst_pad_get_peer(input.get()) : nullptr);
    gst::Caps before(upstream ? gst_pad_get_current_caps(upstream.get()) : nullptr);
    if (!before || gst_caps_get_size(before.get()) != 1 || gst_caps_get_size(caps) == 0 ||
        !gst_structure_has_name(gst_caps_get_structure(before.get(), 0),
                                gst_structure_get_name(gst_caps_get_structure(caps, 0))))
        return gst::Caps(gst_caps_ref(caps));
    return before;
}

// The signal's own type is the deprecated value array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The engine's list with the light decoder ahead of the other decoders (a
// parser stays before it); null, which keeps the list, for other streams
// and where it is not on the list.
GValueArray* lightFirst(GstElement*, GstPad* pad, GstCaps* caps, GValueArray* factories, gpointer)
{
    const gst::Caps stream = streamCaps(pad, caps);
    const char* light = lightDecoderFor(stream.get());
    if (!light) return nullptr;
    guint found = factories->n_values, firstDecoder = factories->n_values;
    for (guint i = 0; i < factories->n_values; ++i) {
        const GValue* factory = g_value_array_get_nth(factories, i);
        if (firstDecoder == factories->n_values && isDecoder(factory)) firstDecoder = i;
        if (std::strcmp(factoryName(factory), light) == 0) found = i;
    }
    if (found == factories->n_values || found == firstDecoder) return nullptr;
    GValueArray* sorted = g_value_array_copy(factories);
    GValue moved = G_VALUE_INIT;
    g_value_init(&moved, G_VALUE_TYPE(g_value_array_get_nth(factories, found)));
    g_value_copy(g_value_array_get_nth(factories, found), &moved);
    g_value_array_remove(sorted, found);
    g_value_array_insert(sorted, firstDecoder, &moved);
    g_value_unset(&moved);
    return sorted;
}
#pragma GCC diagnostic pop

}  // namespace

const char* lightDecoderFor(const GstCaps* caps)
{
    if (!caps || gst_caps_get_size(caps) != 1) return nullptr;
    const GstStructure* stream = gst_caps_get_structure(caps, 0);
    const char* profile = gst_structure_get_string(stream, "profile");
    if (!profile) return nullptr;
    for (const ProfileChoice& c : kByProfile) {
        if (!gst_structure_has_name(stream, c.media) || std::strcmp(profile, c.profile) != 0) continue;
        GstElementFactory* factory = gst_element_factory_find(c.decoder);
        if (!factory) return nullptr;  // its plugin is not installed: the engine's choice stands
        gst_object_unref(factory);
        return c.decoder;
    }
    return nullptr;
}

void preferLightDecodersFor(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "decodebin") == 0)
        g_signal_connect(element, "autoplug-sort", G_CALLBACK(lightFirst), nullptr);
}

void preferLightDecoders()
{
    GstRegistry* registry = gst_registry_get();
    for (const Preference& p : kPreferred) {
        // Absent where its plugin is not installed: the engine's own choice stands.
        GstPluginFeature* feature = gst_registry_lookup_feature(registry, p.feature);
        if (!feature) continue;
        gst_plugin_feature_set_rank(feature, p.rank);
        gst_object_unref(feature);
    }
}

}  // namespace platform
