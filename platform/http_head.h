// The head of an HTTP response as a radio server sends it (Shoutcast's
// "ICY 200 OK" included), and the chunked body of HTTP/1.1. Text work only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::radio {

inline constexpr std::size_t kMaxHeadBytes = 64 * 1024;

struct ResponseHead {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, values trimmed

    // The last value of `name` (lower case), or nothing.
    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::uint64_t> contentLength() const;
    bool chunked() const;
};

// Where the body starts in `bytes` (just past the blank line that ends the
// head), or npos while the head is still incomplete.
std::size_t headLength(std::string_view bytes);

// The head (status line and header lines, up to the blank line); nothing
// when it is not an HTTP or ICY response.
std::optional<ResponseHead> parseResponseHead(std::string_view head);

// "Transfer-Encoding: chunked", fed in pieces of any size.
class ChunkedBody {
public:
    // Appends the data `bytes` carries to `out`; false once the coding is broken.
    bool feed(std::string_view bytes, std::string& out);
    bool finished() const { return state_ == State::Done; }

private:
    enum class State { Size, Extension, SizeEnd, Data, DataEnd, Trailer, Done, Broken };
    bool step(char c);
    State state_ = State::Size;
    std::uint64_t left_ = 0;
    int digits_ = 0;
    std::size_t lineLength_ = 0;  // of the extension or trailer line being read
};

}  // namespace platform::radio
