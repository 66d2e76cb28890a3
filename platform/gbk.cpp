#include "platform/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cstddef>

namespace platform {

namespace {

// --- GBK ----------------------------------------------------------------------

class Converter {
public:
    explicit Converter(const char* to) : cd_(::iconv_open(to, "UTF-8")) {}
    ~Converter()
    {
        if (ok()) ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of the well-formed UTF-8 [in, in + size) as it can,
    // appending to `out`; returns how many bytes it consumed. Stops before a
    // character the target lacks.
    std::size_t convert(const char* in, std::size_t size, std::string& out)
    {
        std::size_t done = 0;
        while (done < size) {
            // Small slices: on a character it lacks, iconv converts its whole
            // input again to find where it stopped.
            std::size_t slice = std::min<std::size_t>(size - done, 256);
            while (done + slice < size && (static_cast<unsigned char>(in[done + slice]) & 0xC0) == 0x80) --slice;
            char* src = const_cast<char*>(in + done);
            std::size_t left = slice;
            char buffer[1024];
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t r = ::iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            done += slice - left;
            if (r == static_cast<std::size_t>(-1)) break;
        }
        return done;
    }

private:
    iconv_t cd_;
};

// Length of the well-formed UTF-8 sequence at `s[i]`, 0 if there is none
// (stray continuation, overlong form, surrogate, past U+10FFFF, cut short).
std::size_t sequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        n = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

// Where the next Unicode tag character (U+E0000-U+E007F, as in flag emoji)
// starts in the well-formed [from, end), or `end`. glibc's converters drop a
// tag character the target lacks instead of stopping at it, so GBK must not
// be handed one.
std::size_t nextTagCharacter(std::string_view utf8, std::size_t from, std::size_t end)
{
    for (std::size_t i = from; i + 2 < end; ++i) {
        if (utf8[i] == '\xF3' && utf8[i + 1] == '\xA0' && (utf8[i + 2] == '\x80' || utf8[i + 2] == '\x81')) return i;
    }
    return end;
}

}  // namespace

std::string toGbk(std::string_view utf8)
{
    Converter gbk("GBK"), gb18030("GB18030");
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // The longest well-formed stretch from here.
        std::size_t end = i;
        while (end < utf8.size()) {
            const std::size_t n = sequenceLength(utf8, end);
            if (n == 0) break;
            end += n;
        }
        while (i < end) {
            const std::size_t stop = nextTagCharacter(utf8, i, end);
            i += gbk.ok() ? gbk.convert(utf8.data() + i, stop - i, out) : 0;
            if (i >= end) break;
            // A character GBK lacks: its GB18030 form, or its own bytes if even that fails.
            const std::size_t n = sequenceLength(utf8, i);
            const std::size_t done = gb18030.ok() ? gb18030.convert(utf8.data() + i, n, out) : 0;
            if (done != n) out.append(utf8.data() + i + done, n - done);
            i += n;
        }
        if (i < utf8.size()) out += utf8[i++];  // a byte that is not UTF-8, as it is
    }
    return out;
}

WriteResult writeGbkTextFile(const std::string& path, std::string_view text)
{
    return writeFileReplacing(path, toGbk(text));
}

}  // namespace platform
