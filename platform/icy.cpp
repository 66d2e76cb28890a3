/*
 * Separates the titles from a stream by counting bytes. IcyReader::feed skips the sound, gathers
 * each metadata block and has streamTitle read it; takeTitle then hands out the newest title if it
 * differs from the last one taken. The counters live between calls, so a block may be split across
 * pieces.
 */
#include "platform/icy.h"

#include <algorithm>

#include "platform/legacy_text.h"
#include "platform/text.h"

namespace platform::radio {

std::optional<std::string> streamTitle(std::string_view metadata)
{
    metadata = metadata.substr(0, metadata.find('\0'));
    constexpr std::string_view kKey = "StreamTitle='";
    const std::size_t at = metadata.find(kKey);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view value = metadata.substr(at + kKey.size());
    // A title may hold apostrophes ("Don't Stop"): it ends at "';", or at the
    // last apostrophe of a block that ends without the semicolon.
    const std::size_t end = value.find("';");
    // "StreamTitle='';" leaves "';" here, so end is 0 and the title is "". With no apostrophe at
    // all the whole rest is taken.
    value = value.substr(0, end != std::string_view::npos ? end : value.rfind('\''));
    std::string text = utf8FromLegacy(value);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');
    return trim(text);
}

void IcyReader::feed(std::string_view bytes)
{
    if (interval_ == 0) return;  // no interval given: nothing to follow
    while (!bytes.empty()) {
        if (!inMetadata_) {
            const std::size_t sound = std::min(soundLeft_, bytes.size());
            soundLeft_ -= sound;
            bytes.remove_prefix(sound);
            if (soundLeft_ > 0 || bytes.empty()) return;
            // Unsigned, or lengths from 128 up would turn negative; 255 means 4080 bytes. A length
            // of 0 gives an empty block, which leaves fresh_ as it was.
            metadataLeft_ = static_cast<unsigned char>(bytes.front()) * 16u;
            bytes.remove_prefix(1);
            inMetadata_ = true;
            block_.clear();
        }
        const std::size_t take = std::min(metadataLeft_, bytes.size());
        block_.append(bytes.substr(0, take));
        metadataLeft_ -= take;
        bytes.remove_prefix(take);
        if (metadataLeft_ > 0) return;
        inMetadata_ = false;
        soundLeft_ = interval_;
        if (auto title = streamTitle(block_)) fresh_ = std::move(title);
    }
}

std::optional<std::string> IcyReader::takeTitle()
{
    if (!fresh_ || fresh_ == taken_) return std::nullopt;
    taken_ = fresh_;
    return taken_;
}

}  // namespace platform::radio
