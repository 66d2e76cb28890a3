// Short sounds (a window's opening chime) played on the sound server without
// waiting for them.
#pragma once

#include <string>

namespace platform {

// Starts playing a PCM WAVE file and returns at once; a new sound replaces
// the one playing. False when the file is not PCM WAVE or no server answers.
bool playWaveFile(const std::string& path);

// Stops what is playing and disconnects; also done at exit.
void stopSound();

}  // namespace platform
