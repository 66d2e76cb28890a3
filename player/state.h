// The player's program-wide values, under the names the handlers use.
#pragma once

#include <string>
#include <vector>

#include "platform/mixer.h"

namespace zelvora {

struct PlayerState {
    int lastMciResult = 0;
    int isPlaying = 0;
    std::string currentFile;
    std::string fileExtension;
    std::string deviceType;
    std::string lengthFrames;
    std::string lengthMs;
    std::string positionReply;
    int positionSeconds = 0;
    std::string destinationReply;
    std::string destinationWidth;
    std::string destinationHeight;
    int savedVideoWidth = 0;
    int savedVideoHeight = 0;
    int savedVideoLeft = 0;
    int savedVideoTop = 0;
    int lastMouseX = 0;
    int lastMouseY = 0;
    // Full screen saved the geometry above since the window was last sized,
    // and has not been left since: a second press must not save over it.
    bool videoGeometrySaved = false;
    bool videoFullScreen = false;
    // Where the player last put the video window, and whether the user has
    // moved or sized it since: then the player leaves its place alone.
    int placedVideoLeft = 0, placedVideoTop = 0, placedVideoWidth = 0, placedVideoHeight = 0;
    bool videoUserPlaced = false;
    platform::MixerHandle mixerHandle = 0;
    platform::MixerControl volumeControl{};
    std::vector<std::string> startupFiles;
};

PlayerState& state();

}  // namespace zelvora
