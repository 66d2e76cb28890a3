// The now-playing titles that Icecast and Shoutcast servers weave into a
// stream when asked to (request header "Icy-MetaData: 1"): after every
// `interval` bytes of sound comes one length byte, then that many times 16
// bytes of text such as "StreamTitle='Artist - Song';StreamUrl='';",
// padded with NULs. Text work only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::radio {

// The StreamTitle of one metadata block, as UTF-8 with control characters
// made blanks and the ends trimmed; "" when the server sent it empty (between
// songs, say); nothing when the block names no title.
std::optional<std::string> streamTitle(std::string_view metadata);

// Follows a stream with metadata every `interval` bytes, fed in pieces of any size.
class IcyReader {
public:
    explicit IcyReader(std::size_t interval) : interval_(interval), soundLeft_(interval) {}

    void feed(std::string_view bytes);
    // A title that differs from the last one taken, once.
    std::optional<std::string> takeTitle();

private:
    std::size_t interval_;
    std::size_t soundLeft_;         // bytes of sound before the next length byte
    std::size_t metadataLeft_ = 0;  // bytes of the block being read
    bool inMetadata_ = false;
    std::string block_;
    std::optional<std::string> fresh_;
    std::optional<std::string> taken_;
};

}  // namespace platform::radio
