#include "platform/legacy_text.h"

#include <iconv.h>

#include <cerrno>

#include <optional>

namespace platform {

namespace {

// The whole of `bytes` in `from`, as UTF-8; nothing when any of it is not of that encoding.
std::optional<std::string> convertWhole(const char* from, std::string_view bytes)
{
    const iconv_t cd = ::iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char* in = const_cast<char*>(bytes.data());
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0 && ok) {
        char buffer[1024];
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t r = ::iconv(cd, &in, &left, &dst, &room);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        // Only a full buffer may stop a conversion short of an error.
        ok = r != static_cast<std::size_t>(-1) || errno == E2BIG;
    }
    ::iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

std::string utf8FromLegacy(std::string_view bytes)
{
    // A byte-order mark says what follows; Windows tools write lists in UTF-16.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    else if (bytes.substr(0, 2) == "\xFF\xFE")
        return convertWhole("UTF-16LE", bytes.substr(2)).value_or("");
    else if (bytes.substr(0, 2) == "\xFE\xFF")
        return convertWhole("UTF-16BE", bytes.substr(2)).value_or("");
    // UTF-8 read as UTF-8 checks that it is well formed.
    for (const char* from : {"UTF-8", "GB18030", "ISO-8859-1"})
        if (auto text = convertWhole(from, bytes)) return *text;
    return {};
}

}  // namespace platform
