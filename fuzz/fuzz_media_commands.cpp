// Any byte string through the media commands' public entry point, two ways:
// in front of a recording engine that answers with bytes from the input, and
// through the system's own interpreter with no media to open. Either way the
// reply lands inside the buffer it was given, ends in a NUL within its length,
// and a failing command leaves it empty.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "fuzz/fuzz_input.h"
#include "platform/media.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_media_commands: %s\n", what);
    std::abort();
}

class RecordingEngine : public platform::MediaEngine {
public:
    std::string seen;
    int code = 0;
    std::string answer;
    int send(std::string_view command, std::string& reply) override
    {
        seen.assign(command);
        reply = answer;
        return code;
    }
};

using Input = zelko::fuzz::Input;

// The reply buffer is exactly `length` bytes of its own, so one byte past it
// is a heap overflow the address sanitizer reports.
int sendChecked(std::string_view command, int length, std::string* copied)
{
    std::unique_ptr<char[]> buffer(length > 0 ? new char[length] : nullptr);
    if (buffer) std::memset(buffer.get(), 'x', length);
    const int code = platform::mciSendString(command, buffer.get(), length, 0);
    if (buffer) {
        if (!std::memchr(buffer.get(), 0, length)) fail("reply not terminated within its length");
        if (copied) copied->assign(buffer.get(), length);
    }
    return code;
}

void throughRecorder(Input& in)
{
    // Lengths from -128 to 383: negative, zero, one and just-too-short all occur.
    const int length = static_cast<int>(in.byte()) + static_cast<int>(in.byte() & 1) * 256 - 128;
    const int code = in.byte();
    auto owned = std::make_unique<RecordingEngine>();
    RecordingEngine& engine = *owned;
    platform::setMediaEngine(std::move(owned));
    engine.code = code;
    const std::string_view command = in.part();
    engine.answer.assign(in.part());

    std::string buffer;
    if (sendChecked(command, length, &buffer) != code) fail("return code not the engine's");
    if (engine.seen != command) fail("engine saw another command");
    if (length > 0) {
        const size_t n = std::min(engine.answer.size(), static_cast<size_t>(length) - 1);
        if (buffer.compare(0, n, engine.answer, 0, n) != 0 || buffer[n] != '\0')
            fail("reply is not the engine's answer cut to fit");
    }
    platform::setMediaEngine(nullptr);
}

void throughInterpreter(Input& in)
{
    while (in.size > 0) {
        const int length = static_cast<int>(in.byte()) - 16;
        const std::string_view command = in.part();
        std::string reply;
        const int code = sendChecked(command, length, length > 0 ? &reply : nullptr);
        if (code != 0 && length > 0 && reply[0] != '\0') fail("a failing command left a reply");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Names in commands are looked up in an empty folder, and the CD tray
    // command finds no drive, so nothing outside is opened or moved.
    static char folder[] = "/tmp/fuzz-media.XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) fail("no scratch folder");
    std::atexit([] { rmdir(folder); });
    setenv("ZELKO_CDROM", "/nonexistent/cdrom", 1);
    unsetenv("ZELKO_MCI_LOG");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    Input in{data, size};
    if (in.byte() & 1)
        throughRecorder(in);
    else
        throughInterpreter(in);
    return 0;
}
