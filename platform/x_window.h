// Asking the X server about a window, with Xlib kept out of every other file
// (its macros, None and Status among them, clash with ordinary names).
#pragma once

#include <cstdint>
#include <string>

namespace platform::media {

// The name of the X server that `connection` (an Xlib Display*) speaks to.
std::string displayName(std::uintptr_t connection);

// Whether `handle` names a window on the server of `connection`. A handle that
// names none would kill the process inside a video sink (X errors are fatal by
// default), so it is checked on a connection of our own to that server.
bool windowExists(std::uintptr_t handle, std::uintptr_t connection);

// From here on, X errors about a window or drawable that is gone no longer end
// the process; any other error still goes to the handler there before.
void surviveGoneWindows();

// Sends each window inside `window` word that it is uncovered, from
// `connection`. A GL sink reads its window's events on a connection of its
// own, and only when data arrives there: events that a call of another of its
// threads read off the connection first wait unread, its last size among
// them, until something more comes. This is that something.
void exposeChildren(std::uintptr_t window, std::uintptr_t connection);

}  // namespace platform::media
