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
    // Mouse-watch ticks in full screen since the pointer last moved.
    int stillTicks = 0;
    // The open stream's picture as the device gave its size; 0 x 0 for sound.
    int videoWidth = 0, videoHeight = 0;
    // The video window's place. `left` .. `height` are where the player last
    // put it; once the user has moved or sized it, `chosenByUser` holds and
    // the window stays where the user put it from then on.
    struct VideoPlace {
        int left = 0, top = 0, width = 0, height = 0;
        bool chosenByUser = false;
    } videoPlace;
    // The file stop (or the end of the media) closed, which play opens again;
    // "" once another file is opened.
    std::string stoppedFile;
    platform::MixerHandle mixerHandle = 0;
    platform::MixerControl volumeControl{};
    std::vector<std::string> startupFiles;
};

PlayerState& state();

}  // namespace zelvora
