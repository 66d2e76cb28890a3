// What a device's playbin is built from: GStreamer itself, its sinks and the
// soundfont for MIDI.
#pragma once

#include "platform/gst_ptr.h"

#include <cstdint>

namespace platform::media {

// GStreamer initialised once for the process; false when it cannot be.
bool gstReady();

// The sound server's sink when one answers; playbin's own choice would fall
// silently to a fake sink and lose the clock that paces playback.
gst::Element makeAudioSink();

// `sinkName` draws into `window`; without one the frames go nowhere.
gst::Element makeVideoSink(std::uintptr_t window, const char* sinkName);

// Gives the MIDI decoders that `playbin` builds the soundfont on this machine.
void watchForMidi(GstElement* playbin);

}  // namespace platform::media
