// A playlist file on this machine (M3U, PLS, XSPF), read for the addresses it
// lists: what the net bar imports as favourites.
#pragma once

#include <string>
#include <vector>

#include "platform/playlist.h"

namespace platform::radio {

enum class ListFileProblem {
    None,
    Unreadable,  // missing, not a regular file, or not ours to read
    TooLarge,    // over kMaxPlaylistBytes
    NotAList,    // a file of another kind
    Empty,       // a list without a single address
};

struct ListFile {
    // Each entry's whole address (relative ones resolved against the file),
    // with the list's title for it; at most kMaxPlaylistEntries.
    std::vector<PlaylistEntry> entries;
    ListFileProblem problem = ListFileProblem::None;
};

// `path` is a native absolute path.
ListFile readPlaylistFile(const std::string& path);

}  // namespace platform::radio
