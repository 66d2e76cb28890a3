// Window chimes: PCM WAVE files read chunk by chunk and played on the sound
// server without waiting for them.

#include "platform/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Builds small WAVE files in memory and checks which of them playWaveFile accepts, and that an
// accepted one really appears as a stream on the sound server. Numbers are appended low byte
// first, chunks are nested into a RIFF file, and each finished file is written to the same
// temporary path, played, looked for with pactl and stopped before the next case.
void put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// A nonzero `declared` replaces only the size in the header, not the bytes that follow. An odd
// body gets a pad byte that the size leaves out: five bytes are declared as 5 but take up 6.
void chunk(Bytes& b, const char* id, const Bytes& body, std::uint32_t declared = 0)
{
    b.insert(b.end(), id, id + 4);
    put32(b, declared ? declared : static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}
// Describes 16-bit stereo at 22050 frames a second: 4 bytes a frame, so 88200 bytes a second. Tag
// 1 stands for PCM, 3 for floating point.
Bytes format(std::uint16_t tag)
{
    Bytes f;
    put16(f, tag);
    put16(f, 2);
    put32(f, 22050);
    put32(f, 22050 * 4);
    put16(f, 4);
    put16(f, 16);
    return f;
}
// `before` goes between the format and the samples, `after` behind them.
Bytes wave(std::uint16_t tag, const Bytes& before, const Bytes& after, std::uint32_t declaredData = 0)
{
    Bytes body{'W', 'A', 'V', 'E'};
    chunk(body, "fmt ", format(tag));
    body.insert(body.end(), before.begin(), before.end());
    // 44100 bytes, half a second of sound. The case that declares 88200 therefore promises twice
    // what the file holds.
    chunk(body, "data", Bytes(22050 * 4 / 2, 0x10), declaredData);
    body.insert(body.end(), after.begin(), after.end());
    Bytes file;
    chunk(file, "RIFF", body);
    return file;
}

bool serverRuns()
{
    return std::system("pactl info >/dev/null 2>&1") == 0;
}

bool chimeOnServer()
{
    FILE* p = popen("pactl list sink-inputs 2>/dev/null", "r");
    if (!p) return false;
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    // The quotes are part of the search, so a longer name that merely contains the word does not
    // match.
    return out.find("\"chime\"") != std::string::npos;
}

struct Case {
    const char* name;
    Bytes bytes;
    bool plays;
};

TEST(Sound, PlaysPcmWavesAndRefusesTheRest)
{
    if (!serverRuns()) {
        // Where the variable is set, a missing server is a failure, so the test cannot drop out
        // unnoticed.
        if (std::getenv("ZELKO_REQUIRE_PULSE")) FAIL() << "no sound server answered";
        GTEST_SKIP() << "no sound server answers";
    }
    Bytes odd;  // an odd-sized chunk is padded to an even length
    chunk(odd, "junk", Bytes(5, 'x'));
    Bytes list;
    chunk(list, "LIST", Bytes(14, 'i'));
    const Case cases[] = {
        {"plain", wave(1, {}, {}), true},
        {"padded chunk before the samples, tags after", wave(1, odd, list), true},
        {"floating point samples", wave(3, {}, {}), false},
        {"samples declared past the end", wave(1, {}, {}, 22050 * 4), false},
        {"not a RIFF file", Bytes(64, 'z'), false},
        {"too short", Bytes{'R', 'I', 'F', 'F'}, false},
    };
    const std::string path = testing::TempDir() + "zelko-chime.wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is played.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                     static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(platform::playWaveFile(path), c.plays);
        if (!c.plays) continue;
        // Playing does not wait for the sound, so the stream may show up a little later and is
        // polled for.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        bool seen = false;
        while (!(seen = chimeOnServer()) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(seen) << "no stream reached the sound server";
        // Ends this chime so that it is not mistaken for the stream of the next case.
        platform::stopSound();
    }
    EXPECT_FALSE(platform::playWaveFile(testing::TempDir() + "zelko-no-such-chime.wav"));
    std::remove(path.c_str());
}

}  // namespace
