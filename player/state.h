// The player's program-wide values, under the names the handlers use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mixer.h"

namespace zelvora {

// Whether the device plays: paused and stopped both hold still.
enum class Playing { No, Yes };

// What the open file holds, as its picture size tells it.
enum class MediaKind { Nothing, Sound, Video };

struct PlayerState {
    // The last media command's return code (0: done).
    int lastMciResult = 0;
    Playing playing = Playing::No;
    // The open (or last opened) file's path, as the user named it.
    std::string currentFile;
    MediaKind mediaKind = MediaKind::Nothing;
    // The open file's length in the device's frames and in milliseconds,
    // read from its replies once, as it opens; 0 when it gave none.
    std::int64_t lengthFrames = 0;
    std::int64_t lengthMs = 0;
    int positionSeconds = 0;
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
