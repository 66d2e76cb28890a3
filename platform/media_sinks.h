// What a device's playbin is built from: GStreamer itself, its sinks and the
// soundfont for MIDI.
#pragma once

#include "platform/gst_ptr.h"
#include "platform/media_stream.h"

#include <cstdint>
#include <vector>

namespace platform::media {

// GStreamer initialised once for the process; false when it cannot be.
bool gstReady();

// The sound server's sink when one answers; playbin's own choice would fall
// silently to a fake sink and lose the clock that paces playback. `client`
// names the program to the sound server; null leaves the server's default.
gst::Element makeAudioSink(const char* client);

// What shows a video's picture. Nowhere still decodes it, paced by the clock.
enum class VideoOutput { Nowhere, Gl, X, Painted };

// The outputs worth trying for `output`, best first; the last draws nowhere,
// so that a file whose picture cannot be shown still plays its sound.
std::vector<VideoOutput> videoOutputs(const Output& output);

// A sink of the kind `kind` for `output`; null when this machine lacks it.
gst::Element makeVideoSink(VideoOutput kind, const Output& output);

// Gives the MIDI decoders that `playbin` builds the soundfont on this machine.
void watchForMidi(GstElement* playbin);

}  // namespace platform::media
