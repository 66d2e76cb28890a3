/*
 * Turns the bytes of a response into a status, headers and a decoded body, with no socket of its
 * own. headLength tells where the head ends, parseResponseHead reads it, and the result tells
 * through contentLength and chunked how the body is framed. A chunked body goes through one
 * ChunkedBody, which keeps its state between calls, so a piece may end anywhere, even inside a
 * size line. A bad status line gives an empty optional; a bad chunk leaves the decoder Broken for
 * good.
 */
#include "platform/http_head.h"

#include <algorithm>

#include "platform/text.h"

namespace platform::radio {

namespace {

// Gives 0 to 15, or -1 for any other character. Setting bit 0x20 folds capitals onto small
// letters: 'B' (0x42) becomes 'b' (0x62) and yields 11.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<int> statusOf(std::string_view line)
{
    if (line.substr(0, 5) != "HTTP/" && line.substr(0, 4) != "ICY ") return std::nullopt;
    const std::size_t space = line.find(' ');
    // Three characters must follow the space. In "HTTP/1.1 200 OK" the space is at 8, the code at
    // 9 to 11, so 12 characters are the least.
    if (space == std::string_view::npos || line.size() < space + 4) return std::nullopt;
    int status = 0;
    for (char c : line.substr(space + 1, 3)) {
        if (c < '0' || c > '9') return std::nullopt;
        status = status * 10 + (c - '0');
    }
    // Without this "2000" would pass as 200. The reason text may be missing altogether.
    if (line.size() > space + 4 && line[space + 4] != ' ') return std::nullopt;
    return status >= 100 ? std::optional<int>(status) : std::nullopt;
}

}  // namespace

std::optional<std::string> ResponseHead::header(std::string_view name) const
{
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

std::optional<std::uint64_t> ResponseHead::contentLength() const
{
    const auto value = header("content-length");
    // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits; a longer value counts
    // as no length.
    if (!value || value->empty() || value->size() > 18) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

bool ResponseHead::chunked() const
{
    const auto value = header("transfer-encoding");
    return value && lowerAscii(*value).find("chunked") != std::string::npos;
}

std::size_t headLength(std::string_view bytes)
{
    const std::size_t crlf = bytes.find("\r\n\r\n");
    const std::size_t lf = bytes.find("\n\n");
    // npos is the largest size_t: adding to it would wrap to a small number, while left alone it
    // loses to a real position in the min below.
    const std::size_t a = crlf == std::string_view::npos ? crlf : crlf + 4;
    const std::size_t b = lf == std::string_view::npos ? lf : lf + 2;
    return std::min(a, b);
}

std::optional<ResponseHead> parseResponseHead(std::string_view head)
{
    ResponseHead out;
    bool first = true;
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            const auto status = statusOf(line);
            if (!status) return std::nullopt;
            out.status = *status;
            first = false;
        } else if (line.empty()) {
            break;
        } else if ((line.front() == ' ' || line.front() == '\t') && !out.headers.empty()) {
            out.headers.back().second = trim(out.headers.back().second + " " + trim(line));  // a folded line
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            // A line without a colon, or with nothing before it, is skipped and does not fail the
            // head.
            out.headers.emplace_back(lowerAscii(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
        }
    }
    if (first) return std::nullopt;
    return out;
}

bool ChunkedBody::feed(std::string_view bytes, std::string& out)
{
    while (!bytes.empty() && state_ != State::Done && state_ != State::Broken) {
        if (state_ == State::Data) {
            // The min is taken in 64 bits, since a chunk may be larger than a 32-bit size_t can
            // tell.
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size()));
            out.append(bytes.substr(0, take));
            left_ -= take;
            bytes.remove_prefix(take);
            if (left_ == 0) state_ = State::DataEnd;
            continue;
        }
        step(bytes.front());
        bytes.remove_prefix(1);
    }
    return state_ != State::Broken;
}

bool ChunkedBody::step(char c)
{
    // Ends a size line. Size 0 marks the last chunk and leads to the trailer. left_ is 0 again
    // before the next size line, because Data is left only once it has run down.
    const auto endSizeLine = [this] {
        if (digits_ == 0) return State::Broken;
        digits_ = 0;
        lineLength_ = 0;
        return left_ > 0 ? State::Data : State::Trailer;
    };
    switch (state_) {
    case State::Size:
        if (const int d = hexDigit(c); d >= 0) {
            // Fifteen hex digits are 60 bits, so left_ cannot overflow. "1a" gives 1, then 1 * 16
            // + 10 = 26.
            if (++digits_ > 15) state_ = State::Broken;
            left_ = left_ * 16 + static_cast<std::uint64_t>(d);
        } else if (c == ';' || c == ' ' || c == '\t') {
            state_ = digits_ > 0 ? State::Extension : State::Broken;
        } else if (c == '\r') {
            state_ = State::SizeEnd;
        } else {
            state_ = c == '\n' ? endSizeLine() : State::Broken;
        }
        break;
    case State::Extension:
        if (c == '\n')
            state_ = endSizeLine();
        else if (++lineLength_ > 4096)
            state_ = State::Broken;
        break;
    case State::SizeEnd: state_ = c == '\n' ? endSizeLine() : State::Broken; break;
    case State::DataEnd:
        if (c == '\n')
            state_ = State::Size;
        else if (c != '\r')
            state_ = State::Broken;
        break;
    case State::Trailer:
        if (c == '\n') {
            // '\r' is not counted, so a line of "\r\n" still has length 0 and ends the body.
            if (lineLength_ == 0) state_ = State::Done;
            lineLength_ = 0;
        } else if (c != '\r' && ++lineLength_ > 8192) {
            state_ = State::Broken;
        }
        break;
    case State::Data:
    case State::Done:
    case State::Broken: break;
    }
    return state_ != State::Broken;
}

}  // namespace platform::radio
