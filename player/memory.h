// What the player remembers from one run to the next, in its state file
// (zelvora.state in the state folder): the playlist's entries with their
// ticks, the playlist's folder, the folder the open dialog last chose from,
// and the place the user gave the video window.
#pragma once

namespace zelvora {

// Once the main window has loaded the playlist and video windows.
void recallPlayer();
// Before the main window takes them with it.
void rememberPlayer();

}  // namespace zelvora
