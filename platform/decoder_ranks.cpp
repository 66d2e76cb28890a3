#include "platform/decoder_ranks.h"

#include <gst/gst.h>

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

}  // namespace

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
