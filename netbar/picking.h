// The two files the bar asks the user for: a sound to play, and a playlist
// whose entries become favourites.
#pragma once

#include <optional>
#include <string>

#include "netbar/memory.h"

namespace nimbrel {

// The file the user chose; nothing when the dialog was cancelled.
std::optional<std::string> pickSoundFile(const std::string& near);
std::optional<std::string> pickPlaylistFile();

// Adds the entries of the playlist at `path` to the favourites; what the
// page tells the user of it.
std::string importFavourites(BarMemory& memory, const std::string& path);

}  // namespace nimbrel
