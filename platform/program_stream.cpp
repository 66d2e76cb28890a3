/*
 * Measures a stream's length without decoding it, from the time stamps near its two ends.
 * programStreamSpan checks the signature, then scans the first window and, in a larger file, the
 * last one. Both scans widen the same lowest and highest stamp, whose difference becomes the
 * result.
 */
#include "platform/program_stream.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace platform::media {
namespace {

using Bytes = std::vector<unsigned char>;

std::optional<std::int64_t> readPts(const unsigned char* p)
{
    // The low bits of bytes 0, 2 and 4 are fixed marker bits; a clear one means these bytes are no
    // stamp.
    if ((p[0] & 1) == 0 || (p[2] & 1) == 0 || (p[4] & 1) == 0) return std::nullopt;
    // The 33 bits lie in groups of 3, 8, 7, 8 and 7. Bytes 21 00 05 BF 21 (hex) give 65536 + 24448
    // + 16 = 90000, one second.
    return (static_cast<std::int64_t>((p[0] >> 1) & 7) << 30) | (static_cast<std::int64_t>(p[1]) << 22) |
           (static_cast<std::int64_t>(p[2] >> 1) << 15) | (static_cast<std::int64_t>(p[3]) << 7) | (p[4] >> 1);
}

// The stamp of the packet whose header starts at `i`, if it carries one.
std::optional<std::int64_t> packetPts(const Bytes& d, size_t i)
{
    const unsigned id = d[i + 3];
    // Audio, video and private stream 1 are the packets considered.
    if (!((id >= 0xC0 && id <= 0xEF) || id == 0xBD)) return std::nullopt;
    size_t j = i + 6;
    if ((d[j] & 0xC0) == 0x80) {  // MPEG-2 header
        if ((d[j + 1] & 0x80) && (d[j + 3] >> 4) >= 2) return readPts(&d[j + 3]);
        return std::nullopt;
    }
    // MPEG-1 header
    for (int k = 0; k < 16 && d[j] == 0xFF && j + 8 < d.size(); ++k) ++j;
    // An optional two-byte buffer size field comes before the stamp.
    if ((d[j] & 0xC0) == 0x40) j += 2;
    if (j + 5 < d.size() && ((d[j] >> 4) == 2 || (d[j] >> 4) == 3)) return readPts(&d[j]);
    return std::nullopt;
}

// Presentation stamps (90 kHz) of the packet headers in a piece of a program stream.
void collectPts(const Bytes& d, std::int64_t& first, std::int64_t& last)
{
    // The 20-byte margin keeps the fixed-offset header reads inside the buffer.
    for (size_t i = 0; i + 20 < d.size(); ++i) {
        if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1) continue;
        const std::optional<std::int64_t> pts = packetPts(d, i);
        if (!pts) continue;
        // Stamps may run out of order where frames are reordered for decoding, so both bounds are
        // compared each time.
        first = std::min(first, *pts);
        last = std::max(last, *pts);
    }
}

constexpr std::streamoff kWindow = 1 << 20;

Bytes readWindow(std::ifstream& in)
{
    Bytes bytes(kWindow);
    in.read(reinterpret_cast<char*>(bytes.data()), kWindow);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool isProgramStream(const Bytes& head)
{
    const bool pack = head.size() > 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xBA;
    const bool cdxa = head.size() > 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(&head[8], "CDXA", 4) == 0;
    return pack || cdxa;
}

}  // namespace

std::optional<std::int64_t> programStreamSpan(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const Bytes head = readWindow(in);
    if (!isProgramStream(head)) return std::nullopt;
    std::int64_t first = std::numeric_limits<std::int64_t>::max(), last = -1;
    collectPts(head, first, last);
    // A file shorter than the window leaves the stream in a failed state, and the seek would not
    // work until that is cleared.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > kWindow) {
        in.seekg(size - kWindow);
        collectPts(readWindow(in), first, last);
    }
    // Without any stamp `last` is still -1 and `first` the maximum, so this covers that case as
    // well as a single stamp.
    if (last <= first) return std::nullopt;
    // 90 kHz ticks to nanoseconds; the span fits 33 bits, so this cannot overflow.
    return (last - first) * 100000 / 9;
}

}  // namespace platform::media
