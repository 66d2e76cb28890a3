// Finding out what an address holds: one GET over http or https (redirects
// followed, at most 5, never to a file), or a look into a file. Part of the
// media engine module; blocks its caller, which may cancel it from another
// thread.
#pragma once

#include <gio/gio.h>

#include "platform/radio_walk.h"

namespace platform::radio {

inline constexpr int kMaxRedirects = 5;

// What `address` holds: the first bytes of a stream or file, or the whole of
// a list (at most kMaxPlaylistBytes). Gives up on a server that stays silent
// for some seconds; a cancelled probe comes back with NoAnswer.
Probe probeAddress(const Address& address, GCancellable* cancel);

}  // namespace platform::radio
