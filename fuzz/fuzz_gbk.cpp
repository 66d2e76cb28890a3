// The GBK writer. Any bytes: no crash and no read past the input. Well-formed
// UTF-8: the bytes read back as GBK, with GB18030 for what GBK lacks, give the
// very same text, so no character is dropped or changed on the way out.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/utf8.h"
#include "platform/gbk.h"

namespace {

// A reader of the files: GBK as the code page defines it (0x80 is the euro
// sign there), and the GB18030 form for what GBK lacks.
class Reader {
public:
    Reader() : gbk_(iconv_open("UTF-8", "GBK")), gb18030_(iconv_open("UTF-8", "GB18030")) {}
    ~Reader()
    {
        iconv_close(gbk_);
        iconv_close(gb18030_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::string read(const std::string& bytes)
    {
        std::string copy(bytes), out(bytes.size() * 4 + 4, '\0');
        char* in = copy.data();
        char* to = out.data();
        size_t inLeft = copy.size(), outLeft = out.size();
        while (inLeft > 0) {
            if (iconv(gbk_, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1)) break;
            iconv(gbk_, nullptr, nullptr, nullptr, nullptr);
            // One character in its GB18030 form: two bytes, else four.
            bool read = false;
            for (size_t n : {2, 4}) {
                if (n > inLeft) break;
                char* at = in;
                size_t left = n;
                if (iconv(gb18030_, &at, &left, &to, &outLeft) != static_cast<size_t>(-1) && left == 0) {
                    in = at;
                    inLeft -= n;
                    read = true;
                    break;
                }
                iconv(gb18030_, nullptr, nullptr, nullptr, nullptr);
            }
            if (!read) return "<unreadable>";
        }
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t gbk_, gb18030_;
};

// Whether the system's GB18030 converter can write every character: it lacks
// a few private-use code points (U+E831 among them) whose GB18030 codes the
// 2005 edition gave to real characters. The writer keeps those as their own
// bytes, which no reader can take back, so the round trip is held only for
// text the converter can write.
bool gb18030CanWrite(std::string_view text)
{
    static const iconv_t cd = iconv_open("GB18030", "UTF-8");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string copy(text), out(text.size() * 4 + 4, '\0');
    char* in = copy.data();
    char* to = out.data();
    size_t inLeft = copy.size(), outLeft = out.size();
    return iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string gbk = platform::toGbk(text);
    if (!fuzzing::wellFormed(text) || !gb18030CanWrite(text)) return 0;
    static Reader reader;
    if (reader.read(gbk) != text) {
        std::fprintf(stderr, "fuzz_gbk: %zu bytes of UTF-8 do not come back from %zu bytes\n", size, gbk.size());
        std::abort();
    }
    return 0;
}
