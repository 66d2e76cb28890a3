// Text from outside whose encoding nobody states (stream titles, playlists,
// station names): UTF-8 when it is that, else GB18030 (a superset of GBK,
// what Chinese stations and older tools write), else one Latin-1 character
// per byte. A byte-order mark is followed (UTF-8, UTF-16) and dropped. The
// result is well-formed UTF-8, empty when a marked text is not what it says.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string utf8FromLegacy(std::string_view bytes);

}  // namespace platform
