// What an address turned out to hold, and the entries of the playlists that
// radio directories hand out (PLS, M3U, XSPF). Text work only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::radio {

enum class ContentKind {
    Audio,  // or anything else for the decoders to try
    Pls,
    M3u,
    Xspf,
    Hls,   // an HTTP live stream's list: the engine plays it as it is
    Text,  // a web page or other text: not sound
};

inline constexpr std::size_t kMaxPlaylistEntries = 1000;
inline constexpr std::size_t kMaxPlaylistBytes = 1024 * 1024;

// From the declared type (may be empty), the first bytes of the body (what
// came with the head: enough for the markers) and the name of the file or
// path, whose suffix only decides for plain text with no other sign.
ContentKind classifyContent(std::string_view contentType, std::string_view head, std::string_view name);

// Whether the whole body is read to use it.
bool isPlaylist(ContentKind kind);

// An M3U list with the tags of a live stream's list is one.
ContentKind refineWithBody(ContentKind kind, std::string_view body);

struct PlaylistEntry {
    std::string location;  // as written, decoded to UTF-8
    std::string title;     // "" when the list gives none
    bool operator==(const PlaylistEntry&) const = default;
};

// The entries of a whole playlist body, in the order to try them, at most
// kMaxPlaylistEntries. The body's encoding is found as for any outside text.
std::vector<PlaylistEntry> parsePlaylist(ContentKind kind, std::string_view body);

}  // namespace platform::radio
