// Zelvora on the desktop's media remote: media keys and the desktop's media
// widget drive the same handlers as the skin's buttons and the seek slider.
#pragma once

#include <memory>

#include "toolkit/media_remote.h"

namespace zelvora {

// Registers the player on the session bus for as long as the result lives;
// without a session bus it registers nothing and the player runs as before.
std::unique_ptr<tk::MediaRemote> startRemote();

// What the remote announces, read from what the main window shows.
tk::RemoteState remoteState();

// The player's side of the remote: each command through the skin's own
// button or the seek slider.
tk::RemoteHandlers remoteHandlers();

}  // namespace zelvora
