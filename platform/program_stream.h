// The length of an MPEG program stream read from its own time stamps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::media {

// The span in nanoseconds from the first to the last presentation stamp of a
// program stream (plain or in a RIFF CDXA wrapper), for the streams whose
// demuxer reports no duration; nothing for any other file.
std::optional<std::int64_t> programStreamSpan(const std::string& path);

}  // namespace platform::media
