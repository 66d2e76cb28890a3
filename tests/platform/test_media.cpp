// The media string commands against the real engine, on files the tests make
// with gst-launch-1.0 (and one MIDI file written byte by byte).

#include "platform/media.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// After the test framework: Xlib's macros would clash with its names.
#include "tests/support/drawing_display.h"
#include "tests/support/sound_streams.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Reply {
    int code;
    std::string text;
};

Reply mci(const std::string& command)
{
    char buffer[128] = "unchanged";
    const int code = mciSendString(command, buffer, sizeof buffer, 0);
    return {code, buffer};
}

long long number(const std::string& command)
{
    const Reply r = mci(command);
    EXPECT_EQ(r.code, 0) << command;
    try {
        return std::stoll(r.text);
    } catch (...) {
        ADD_FAILURE() << command << " answered '" << r.text << "'";
        return -1;
    }
}

std::string openCommand(const std::string& path, std::uintptr_t parent = 0, const std::string& alias = "MCI")
{
    return "open \"" + path + "\" type MPEGVideo Alias " + alias + " parent " + std::to_string(parent) +
           " style 1073741824";
}

bool waitFor(const std::function<bool()>& done, milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return done();
}

void sleepMs(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

// 3 s of MIDI: three one-second notes at 120 beats a minute.
std::vector<unsigned char> midiBytes()
{
    const std::vector<unsigned char> track = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us a beat
        0x00, 0xC0, 0x00,                          // piano
        0x00, 0x90, 0x3C, 0x64, 0x87, 0x40, 0x80, 0x3C, 0x40,  // C4 for 960 ticks
        0x00, 0x90, 0x40, 0x64, 0x87, 0x40, 0x80, 0x40, 0x40,  // E4 for 960 ticks
        0x00, 0x90, 0x43, 0x64, 0x87, 0x40, 0x80, 0x43, 0x40,  // G4 for 960 ticks
        0x00, 0xFF, 0x2F, 0x00};
    std::vector<unsigned char> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    const auto n = static_cast<uint32_t>(track.size());
    for (int shift : {24, 16, 8, 0}) smf.push_back(static_cast<unsigned char>(n >> shift));
    smf.insert(smf.end(), track.begin(), track.end());
    return smf;
}

std::vector<unsigned char> rmiBytes(const std::vector<unsigned char>& smf)
{
    auto le = [](std::vector<unsigned char>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    const uint32_t padded = static_cast<uint32_t>(smf.size() + (smf.size() & 1));
    le(out, 4 + 8 + padded);
    out.insert(out.end(), {'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'});
    le(out, static_cast<uint32_t>(smf.size()));
    out.insert(out.end(), smf.begin(), smf.end());
    if (smf.size() & 1) out.push_back(0);
    return out;
}

void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Everything lasts 3 s: 75 frames of 320x240 at 25 fps, and 3 s of sound.
const std::string kVideo = "videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=320,height=240,framerate=25/1";
const std::string kSound = "audiotestsrc num-buffers=75 samplesperbuffer=1764 ! audio/x-raw,rate=44100,channels=2";

struct Recipe {
    const char* name;
    std::string pipeline;  // "{}" stands for the output file
};

const std::vector<Recipe>& recipes()
{
    static const std::vector<Recipe> list = {
        {"clip.wav", kSound + " ! wavenc ! filesink location={}"},
        {"clip.aiff", kSound + " ! audioconvert ! aiffmux ! filesink location={}"},
        // Constant bit rate without a frame index: the length comes from the byte rate.
        {"clip.mp3", kSound + " ! lamemp3enc target=bitrate cbr=true bitrate=128 ! id3v2mux ! filesink location={}"},
        {"vbr.mp3", kSound + " ! lamemp3enc ! xingmux ! id3v2mux ! filesink location={}"},
        {"clip.ogg", kSound + " ! audioconvert ! vorbisenc ! oggmux ! filesink location={}"},
        {"clip.flac", kSound + " ! audioconvert ! flacenc ! filesink location={}"},
        {"clip.wma", kSound + " ! audioconvert ! avenc_wmav2 ! asfmux ! filesink location={}"},
        // Sound with its cover art: one still picture in a track of its own.
        {"cover.m4a", "videotestsrc num-buffers=1 pattern=smpte ! video/x-raw,width=300,height=300,framerate=1/1 "
                      "! jpegenc ! qtmux name=m ! filesink location={} " + kSound + " ! audioconvert ! avenc_aac ! m."},
        {"clip.mp4", kVideo + " ! openh264enc ! h264parse ! mp4mux name=m ! filesink location={} " + kSound +
                         " ! audioconvert ! avenc_aac ! m."},
        {"clip.mov", kVideo + " ! openh264enc ! h264parse ! qtmux name=m ! filesink location={} " + kSound +
                         " ! audioconvert ! avenc_aac ! m."},
        {"clip.avi", kVideo + " ! avenc_mpeg4 ! avimux name=m ! filesink location={} " + kSound +
                         " ! audioconvert ! lamemp3enc ! m."},
        {"clip.mpg", kVideo + " ! mpeg2enc format=0 min-gop-size=12 max-gop-size=12 ! mpegvideoparse ! avmux_mpeg name=m "
                              "! filesink location={} " + kSound + " ! audioconvert ! avenc_mp2 ! m."},
        {"clip.vob", kVideo + " ! mpeg2enc format=8 ! mpegvideoparse ! avmux_vob name=m ! filesink location={} " + kSound +
                         " ! audioconvert ! audioresample ! audio/x-raw,rate=48000 ! avenc_mp2 ! m."},
        // Motion JPEG: still-image decoders, but a picture with a frame rate.
        {"mjpeg.avi", kVideo + " ! jpegenc ! avimux ! filesink location={}"},
        {"silent.mp4", kVideo + " ! openh264enc ! h264parse ! mp4mux ! filesink location={}"},
        {"silent.mpg", kVideo + " ! mpeg2enc format=0 ! mpegvideoparse ! avmux_mpeg ! filesink location={}"},
        {"silent.wmv", kVideo + " ! avenc_wmv2 ! asfmux ! filesink location={}"},
    };
    return list;
}

std::string quoteForShell(const std::string& path)
{
    std::string out = "'";
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// How long a file really plays: from where its first decoded sound or picture
// starts to where its last one ends, found by decoding it flat out. Encoders
// pad to whole codec frames, so this can be a little more than what went in.
double decodedSeconds(const fs::path& file, bool video)
{
    // playbin gives every stream a sink, so none is left unlinked (which can
    // stall the decoder for good); only the sink named "want" is measured.
    const std::string want = "fakesink name=want silent=false sync=false";
    const std::string quiet = "fakesink sync=false";
    std::string uri = "file://";
    for (unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || std::strchr("/._-~", c)) {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    const std::string command = "timeout 60 gst-launch-1.0 -v playbin uri=" + quoteForShell(uri) +
                                " video-sink=" + quoteForShell(video ? want : quiet) +
                                " audio-sink=" + quoteForShell(video ? quiet : want) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    double first = 1e9, end = -1;
    char line[1024];
    auto seconds = [](const char* text) {
        int h = 0, m = 0;
        double sec = 0;
        return std::sscanf(text, "%d:%d:%lf", &h, &m, &sec) == 3 ? h * 3600 + m * 60 + sec : -1.0;
    };
    while (std::fgets(line, sizeof line, pipe)) {
        const char* pts = std::strstr(line, "pts: ");
        const char* duration = std::strstr(line, "duration: ");
        if (!pts || !duration || !std::strstr(line, "(want:sink)")) continue;
        const double start = seconds(pts + 5), length = seconds(duration + 10);
        if (start >= 0 && length >= 0) {
            first = std::min(first, start);
            end = std::max(end, start + length);
        }
    }
    pclose(pipe);
    return end - first;
}

// The clips are made once per build tree and shared by the test processes,
// which take turns through a lock; a change of recipe makes them anew.
bool makeClips(const fs::path& clips)
{
    fs::create_directories(clips);
    const int lock = open((clips / ".lock").c_str(), O_CREAT | O_RDWR, 0600);
    if (lock < 0) return false;
    flock(lock, LOCK_EX);
    bool ready = true;
    std::string recipeText;
    for (const auto& recipe : recipes()) recipeText += std::string(recipe.name) + recipe.pipeline + "\n";
    const std::string stamp = std::to_string(std::hash<std::string>{}(recipeText));
    std::string made;
    std::getline(std::ifstream(clips / ".stamp"), made);
    if (made != stamp) {
        for (const auto& recipe : recipes()) {
            const fs::path part = clips / (std::string(recipe.name) + ".part");
            std::string pipeline = recipe.pipeline;
            pipeline.replace(pipeline.find("{}"), 2, quoteForShell(part.string()));
            const std::string command = "gst-launch-1.0 -q " + pipeline + " >/dev/null 2>&1";
            const int status = std::system(command.c_str());
            if (status != 0 || !fs::exists(part) || fs::file_size(part) == 0) {
                ADD_FAILURE() << command;
                ready = false;
                break;
            }
            fs::rename(part, clips / recipe.name);
        }
        writeBytes(clips / "tune.mid", midiBytes());
        writeBytes(clips / "tune.rmi", rmiBytes(midiBytes()));
        // A program stream under the video CD's name.
        fs::copy_file(clips / "clip.mpg", clips / "clip.dat", fs::copy_options::overwrite_existing);
        if (ready) std::ofstream(clips / ".stamp") << stamp << "\n";
    }
    flock(lock, LOCK_UN);
    close(lock);
    return ready;
}

class Media : public ::testing::Test {
protected:
    static fs::path clips;  // the generated media, shared
    static fs::path dir;    // this process's own scratch folder
    static bool clipsReady;

    static void SetUpTestSuite()
    {
        clips = fs::path(ZELKO_MEDIA_CLIPS);
        clipsReady = makeClips(clips);
        char pattern[] = "/tmp/zelko-media-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    static void TearDownTestSuite()
    {
        mci("close all");
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    void SetUp() override
    {
        ASSERT_TRUE(clipsReady) << "the clips could not be made";
        ASSERT_EQ(mci("close all").code, 0);
    }
    void TearDown() override { mci("close all"); }

    static std::string file(const char* name) { return (clips / name).string(); }
};

fs::path Media::clips;
bool Media::clipsReady = false;
fs::path Media::dir;

TEST_F(Media, EveryFormatOpensWithItsLengthAndPictureSize)
{
    struct Case {
        const char* name;
        bool video;
    };
    const Case cases[] = {
        {"clip.wav", false},  {"clip.mp3", false},  {"vbr.mp3", false},  {"clip.ogg", false}, {"clip.flac", false},
        {"clip.wma", false},  {"cover.m4a", false}, {"tune.mid", false}, {"tune.rmi", false}, {"clip.mp4", true},
        {"clip.mov", true},   {"clip.avi", true},   {"clip.mpg", true},  {"clip.dat", true},  {"clip.vob", true},
        {"silent.mp4", true}, {"silent.mpg", true}, {"silent.wmv", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // The MIDI notes are written to last exactly 3 s.
        const double seconds = name.find("tune") == 0 ? 3.0 : decodedSeconds(clips / c.name, c.video);
        ASSERT_GT(seconds, 2.9);
        ASSERT_LT(seconds, 3.2);

        const auto started = Clock::now();
        ASSERT_EQ(mci(openCommand(file(c.name))).code, 0);
        EXPECT_LT(Clock::now() - started, milliseconds(3000));
        EXPECT_EQ(mci("status MCI mode").text, "stopped");
        EXPECT_EQ(mci("status MCI position").text, "0");

        ASSERT_EQ(mci("set MCI time format milliseconds").code, 0);
        const long long ms = number("status MCI length");
        EXPECT_NEAR(ms, seconds * 1000, seconds * 1000 * 0.02);

        ASSERT_EQ(mci("set MCI time format frames").code, 0);
        const long long frames = number("status MCI length");
        // With a picture a frame is one of its 25 a second; without, a millisecond.
        if (c.video)
            EXPECT_EQ(frames, (ms * 25 + 500) / 1000);
        else
            EXPECT_EQ(frames, ms);
        EXPECT_EQ(mci("status MCI time format").text, "frames");

        const Reply where = mci("Where MCI destination");
        EXPECT_EQ(where.code, 0);
        EXPECT_EQ(where.text, c.video ? "0 0 320 240" : "");
        EXPECT_EQ(mci("close MCI").code, 0);
    }
}

// The position moves only while playing, and play resumes where pause left it.
TEST_F(Media, TheSoundServerListsTheSoundUnderTheProgramsName)
{
    if (std::system("pactl info >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sound server";
    setSoundClientName("Media test");
    ASSERT_EQ(mci(openCommand(file("clip.wav"))).code, 0);
    ASSERT_EQ(mci("play MCI").code, 0);
    EXPECT_TRUE(waitFor([] { return zelko::testing::ownStreamListed("Media test", false); }, milliseconds(5000)));
    EXPECT_EQ(mci("close MCI").code, 0);
    setSoundClientName("");
}

TEST_F(Media, PausesAndResumesWhereItStopped)
{
    for (const char* name : {"clip.wav", "clip.mp4", "tune.mid"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(mci(openCommand(file(name))).code, 0);
        mci("set MCI time format milliseconds");
        ASSERT_EQ(mci("play MCI").code, 0);
        EXPECT_EQ(mci("status MCI mode").text, "playing");
        ASSERT_TRUE(waitFor([] { return number("status MCI position") >= 300; }, milliseconds(2000)));
        ASSERT_EQ(mci("pause MCI").code, 0);
        EXPECT_EQ(mci("status MCI mode").text, "paused");
        const long long paused = number("status MCI position");
        EXPECT_GE(paused, 300);
        EXPECT_LT(paused, 1200);
        sleepMs(300);
        EXPECT_EQ(number("status MCI position"), paused);

        ASSERT_EQ(mci("play MCI").code, 0);
        long long resumed = 0;
        EXPECT_TRUE(waitFor([&] { return (resumed = number("status MCI position")) > paused + 100; }, milliseconds(2000)));
        EXPECT_LT(resumed, paused + 1000);
        ASSERT_EQ(mci("play MCI").code, 0);  // already playing: nothing restarts
        EXPECT_GE(number("status MCI position"), resumed);

        ASSERT_EQ(mci("stop MCI").code, 0);
        EXPECT_EQ(mci("status MCI mode").text, "stopped");
        const long long stopped = number("status MCI position");
        EXPECT_GE(stopped, resumed);
        sleepMs(200);
        EXPECT_EQ(number("status MCI position"), stopped);
        EXPECT_EQ(mci("close MCI").code, 0);
    }
}

// Played to the end, the position climbs to exactly the length and stays
// there, in both time formats, for every kind of file.
TEST_F(Media, EndsExactlyOnTheLength)
{
    for (const char* name : {"clip.wav", "clip.mp3", "clip.ogg", "tune.mid", "clip.mp4", "clip.avi", "clip.mpg",
                             "silent.mpg"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(mci(openCommand(file(name))).code, 0);
        mci("set MCI time format milliseconds");
        const long long length = number("status MCI length");
        ASSERT_EQ(mci("seek MCI to " + std::to_string(length - 700)).code, 0);
        ASSERT_EQ(mci("play MCI").code, 0);

        long long last = 0;
        bool monotonic = true;
        const bool ended = waitFor(
            [&] {
                const long long p = number("status MCI position");
                monotonic = monotonic && p >= last;
                last = p;
                return p == length;
            },
            milliseconds(3000));
        EXPECT_TRUE(ended) << "last position " << last << " of " << length;
        EXPECT_TRUE(monotonic);
        EXPECT_EQ(mci("status MCI mode").text, "stopped");
        sleepMs(200);
        EXPECT_EQ(number("status MCI position"), length);
        mci("set MCI time format frames");
        EXPECT_EQ(number("status MCI position"), number("status MCI length"));
        // Play at the end starts nothing.
        EXPECT_EQ(mci("play MCI").code, 0);
        EXPECT_EQ(mci("status MCI mode").text, "stopped");
        EXPECT_EQ(mci("close MCI").code, 0);
    }
}

// A seek lands where it was asked (within a frame, or within a group of
// pictures for MPEG-1), leaves the device halted, and play goes on from there.
TEST_F(Media, SeekMovesAccuratelyAndLeavesTheDeviceHalted)
{
    struct Case {
        const char* name;
        long long toleranceFrames;
    };
    for (const Case c : {Case{"clip.mp4", 1}, Case{"clip.avi", 1}, Case{"clip.mpg", 12}, Case{"clip.wav", 0},
                         Case{"clip.mp3", 0}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mci(openCommand(file(c.name))).code, 0);
        mci("set MCI time format frames");
        const long long length = number("status MCI length");
        ASSERT_GT(length, 0);
        ASSERT_EQ(mci("play MCI").code, 0);
        ASSERT_TRUE(waitFor([] { return number("status MCI position") > 0; }, milliseconds(3000)));
        ASSERT_EQ(mci("pause MCI").code, 0);

        const long long middle = length / 2;
        ASSERT_EQ(mci("seek MCI to " + std::to_string(middle)).code, 0);
        const long long landed = number("status MCI position");
        EXPECT_GE(landed, middle - c.toleranceFrames);
        EXPECT_LE(landed, middle + c.toleranceFrames);
        EXPECT_NE(mci("status MCI mode").text, "playing");
        sleepMs(300);
        EXPECT_EQ(number("status MCI position"), landed);

        ASSERT_EQ(mci("play MCI").code, 0);
        long long later = 0;
        EXPECT_TRUE(waitFor([&] { return (later = number("status MCI position")) > landed; }, milliseconds(2000)));
        EXPECT_LT(later, landed + length / 4);

        // Seeking while playing halts as well; out of range is refused.
        ASSERT_EQ(mci("seek MCI to 0").code, 0);
        EXPECT_NE(mci("status MCI mode").text, "playing");
        EXPECT_LE(number("status MCI position"), c.toleranceFrames);
        EXPECT_NE(mci("seek MCI to " + std::to_string(length + 1)).code, 0);
        ASSERT_EQ(mci("seek MCI to end").code, 0);
        EXPECT_EQ(number("status MCI position"), length);
        EXPECT_EQ(mci("close MCI").code, 0);
    }
}

TEST_F(Media, FilesThatCannotPlayFailQuicklyAndLeaveNothingOpen)
{
    const fs::path bad = dir / "bad";
    fs::create_directories(bad);
    std::ofstream(bad / "empty.wav").close();
    {
        const auto size = fs::file_size(clips / "clip.mp4");
        fs::copy_file(clips / "clip.mp4", bad / "truncated.mp4");
        fs::resize_file(bad / "truncated.mp4", size / 2);
    }
    std::ofstream(bad / "x.mp4") << "This is a plain text file, not a film.\n";
    fs::create_directories(bad / "x.avi");
    ASSERT_EQ(mkfifo((bad / "endless.mp3").c_str(), 0600), 0);  // nobody ever writes into it

    for (const std::string& path : std::vector<std::string>{(bad / "missing.wav").string(), std::string(), (bad / "empty.wav").string(),
                                   (bad / "truncated.mp4").string(), (bad / "x.mp4").string(), (bad / "x.avi").string(),
                                   (bad / "endless.mp3").string()}) {
        SCOPED_TRACE(path);
        const auto started = Clock::now();
        EXPECT_NE(mci(openCommand(path)).code, 0);
        EXPECT_LT(Clock::now() - started, milliseconds(10000));
        EXPECT_EQ(mci("status MCI length").code, MCIERR_INVALID_DEVICE_NAME);
        EXPECT_NE(mci("close MCI").code, 0);
    }
}

// The AIFF parser reads the file on a thread of its own, which can push its
// first data before the decoding bin has linked it: that stream stops short
// of the first picture without an error. Once the process has its plugins
// loaded that happened to about one open in three.
TEST_F(Media, AnAiffFileOpensEveryTimeItIsOpenedAgain)
{
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const auto started = Clock::now();
        ASSERT_EQ(mci(openCommand(file("clip.aiff"))).code, 0);
        EXPECT_LT(Clock::now() - started, milliseconds(1500));
        ASSERT_EQ(mci("close MCI").code, 0);
    }
}

TEST_F(Media, NamesWithBlanksChineseAndQuotesOpenThatVeryFile)
{
    const fs::path folder = dir / "我的 音乐";
    fs::create_directories(folder);
    const fs::path chinese = folder / "第一 首歌.mp3";
    fs::copy_file(clips / "clip.mp3", chinese);
    ASSERT_EQ(mci(openCommand(chinese.string())).code, 0);
    ASSERT_EQ(mci("play MCI").code, 0);
    mci("set MCI time format milliseconds");
    EXPECT_TRUE(waitFor([] { return number("status MCI position") > 200; }, milliseconds(2000)));
    EXPECT_EQ(mci("close MCI").code, 0);

    // A name that spells keywords after a quote. A decoy of another length sits
    // where a naive reading of the command would look.
    const fs::path quoted = folder / "a\" type x alias y.wav";
    const std::string command = "gst-launch-1.0 -q audiotestsrc num-buffers=20 samplesperbuffer=4410 ! wavenc ! filesink "
                                "location='" + (folder / "a").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    fs::copy_file(clips / "clip.wav", quoted);
    ASSERT_EQ(mci(openCommand(quoted.string())).code, 0);
    mci("set MCI time format milliseconds");
    EXPECT_NEAR(number("status MCI length"), 3000, 60);
    EXPECT_EQ(mci("status y length").code, MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(mci("close MCI").code, 0);

    // Quotes that end a word inside the name, or a missing closing quote.
    const fs::path tricky = folder / "b\" \"c\"";
    fs::copy_file(clips / "clip.wav", tricky);
    EXPECT_EQ(mci(openCommand(tricky.string())).code, 0);
    EXPECT_EQ(mci("close MCI").code, 0);
    EXPECT_EQ(mci("open \"" + file("clip.wav") + " alias MCI").code, MCIERR_NO_CLOSING_QUOTE);
    EXPECT_EQ(mci("status MCI length").code, MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(Media, CommandWordsAliasesAndCloseAll)
{
    ASSERT_EQ(mci("OPEN \"" + file("clip.wav") + "\" TYPE mpegvideo ALIAS First").code, 0);
    ASSERT_EQ(mci("open \"" + file("tune.mid") + "\" type MPEGVideo alias second").code, 0);
    EXPECT_EQ(mci("open \"" + file("clip.mp3") + "\" type MPEGVideo alias FIRST").code, MCIERR_DUPLICATE_ALIAS);

    struct Case {
        const char* command;
        int code;
        const char* reply;
    };
    const Case cases[] = {
        {"Status first Mode", 0, "stopped"},
        {"SET FIRST TIME FORMAT MS", 0, ""},
        {"status First time format", 0, "milliseconds"},
        {"status first length", 0, "3000"},
        {"status second ready", 0, "true"},
        {"where second destination", 0, ""},
        {"put second window at 0 0 640 480", 0, ""},
        {"rewind first", MCIERR_UNRECOGNIZED_COMMAND, ""},
        {"status first colour", MCIERR_UNRECOGNIZED_KEYWORD, ""},
        {"status first length now", MCIERR_UNRECOGNIZED_KEYWORD, ""},
        {"status first", MCIERR_MISSING_PARAMETER, ""},
        {"seek first to later", MCIERR_BAD_INTEGER, ""},
        {"seek first to -5", MCIERR_OUTOFRANGE, ""},
        {"set first time format hours", MCIERR_UNRECOGNIZED_KEYWORD, ""},
        {"play third", MCIERR_INVALID_DEVICE_NAME, ""},
        {"play all", MCIERR_CANNOT_USE_ALL, ""},
        {"play", MCIERR_MISSING_PARAMETER, ""},
        {"status first length\"", MCIERR_EXTRA_CHARACTERS, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const Reply r = mci(c.command);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.text, c.reply);
    }
    // A device opened without an alias goes by its file name.
    ASSERT_EQ(mci("open \"" + file("clip.ogg") + "\"").code, 0);
    EXPECT_EQ(mci("status \"" + file("clip.ogg") + "\" mode").text, "stopped");

    EXPECT_EQ(mci("close all").code, 0);
    for (const std::string& name : std::vector<std::string>{"first", "second", "\"" + file("clip.ogg") + "\""})
        EXPECT_EQ(mci("status " + name + " mode").code, MCIERR_INVALID_DEVICE_NAME) << name;
    EXPECT_EQ(mci("close all").code, 0);
}

TEST_F(Media, LogHoldsEachCommandItsCodeAndReply)
{
    const fs::path log = dir / "commands.log";
    ASSERT_EQ(setenv("ZELKO_MCI_LOG", log.c_str(), 1), 0);
    mci(openCommand(file("clip.wav")));
    mci("status MCI length");
    mci("bogus MCI");
    unsetenv("ZELKO_MCI_LOG");
    mci("close MCI");

    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, openCommand(file("clip.wav")) + "\t0\t\nstatus MCI length\t0\t3000\nbogus MCI\t261\t\n");
}

TEST_F(Media, CdTrayWithoutADriveFails)
{
    ASSERT_EQ(setenv("ZELKO_CDROM", (dir / "no-such-drive").c_str(), 1), 0);
    EXPECT_NE(mci("set CDAudio door open").code, 0);
    EXPECT_NE(mci("set cdaudio door closed").code, 0);
    // A node that is no drive refuses the tray commands.
    ASSERT_EQ(setenv("ZELKO_CDROM", "/dev/null", 1), 0);
    EXPECT_EQ(mci("set CDAudio door open").code, MCIERR_HARDWARE);
    unsetenv("ZELKO_CDROM");
    EXPECT_EQ(mci("set CDAudio door ajar").code, MCIERR_UNRECOGNIZED_KEYWORD);
}

// With a display, the picture is drawn inside the window handed over as the parent.
// How much of a window's picture is colour: distinct colours and black
// pixels over a grid of every fourth pixel.
struct WindowPicture {
    size_t colours = 0;
    int black = 0;
};

WindowPicture sampleWindow(Display* display, Window window, int width, int height)
{
    WindowPicture seen;
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return seen;
    std::set<unsigned long> colours;
    const unsigned long blackPixel = BlackPixel(display, DefaultScreen(display));
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4) {
            const unsigned long pixel = XGetPixel(image, x, y);
            colours.insert(pixel);
            seen.black += pixel == blackPixel;
        }
    XDestroyImage(image);
    seen.colours = colours.size();
    return seen;
}

// A 400 x 300 window on the drawing display for a device to draw in; gone
// with the test, however the test ends.
class ParentWindow {
public:
    explicit ParentWindow(Display* display) : display_(display)
    {
        const int screen = DefaultScreen(display);
        id_ = XCreateSimpleWindow(display, RootWindow(display, screen), 10, 10, 400, 300, 0,
                                  BlackPixel(display, screen), BlackPixel(display, screen));
        XMapWindow(display, id_);
        XSync(display, False);
    }
    ~ParentWindow() { XDestroyWindow(display_, id_); }
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;
    Window id() const { return id_; }

private:
    Display* display_;
    Window id_;
};

TEST_F(Media, DrawsTheVideoInsideTheParentWindow)
{
    Display* display = zelko::testing::drawingDisplay();
    if (!display) GTEST_SKIP() << "no X display";
    const ParentWindow parent(display);
    const Window window = parent.id();

    // A handle that names no window must not reach the X sink.
    ASSERT_EQ(mci(openCommand(file("clip.mp4"), 0x7ffffff0)).code, 0);
    ASSERT_EQ(mci("play MCI").code, 0);
    ASSERT_TRUE(waitFor([] { return number("status MCI position") > 0; }, milliseconds(3000)));
    ASSERT_EQ(mci("close MCI").code, 0);

    ASSERT_EQ(mci(openCommand(file("clip.mp4"), window)).code, 0);
    ASSERT_EQ(mci("put MCI window at 0 0 400 300").code, 0);
    ASSERT_EQ(mci("play MCI").code, 0);

    // The test picture's colour bars fill the window: many colours, little black.
    WindowPicture seen;
    waitFor(
        [&] {
            seen = sampleWindow(display, window, 400, 300);
            return seen.colours >= 6 && seen.black < 100 * 75 / 2;
        },
        milliseconds(5000));
    ASSERT_EQ(mci("pause MCI").code, 0);
    EXPECT_GE(seen.colours, 6u);
    EXPECT_LT(seen.black, 100 * 75 / 2);
    EXPECT_EQ(mci("close MCI").code, 0);
}

bool libraryLoaded(const char* name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}

bool glSinkLoaded() { return libraryLoaded("libgstopengl"); }

// What a process has loaded depends on what ran in it before. A test that
// looks at it runs, when it must, in a process of its own: this program
// again, with that test alone. True when the caller should go on here.
bool runsHereOrAlone(bool freshEnough)
{
    if (freshEnough || std::getenv("ZELKO_MEDIA_ALONE")) return true;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const std::string command = "ZELKO_MEDIA_ALONE=1 /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter='" + name + "' 2>&1";
    std::string output;
    if (FILE* out = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) output.append(buf, n);
        EXPECT_EQ(::pclose(out), 0) << output;
    } else {
        ADD_FAILURE() << "could not run " << command;
    }
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    return false;
}

// A window to draw in builds the GL sink, and the renderer behind it, only
// for a stream that has a picture.
TEST_F(Media, SoundWithAWindowBuildsNothingThatDraws)
{
    Display* display = zelko::testing::drawingDisplay();
    if (!display) GTEST_SKIP() << "no X display";
    if (!runsHereOrAlone(!glSinkLoaded())) return;
    const ParentWindow parent(display);
    const Window window = parent.id();

    for (const char* name : {"clip.mp3", "clip.wav", "cover.m4a"}) {
        ASSERT_EQ(mci(openCommand(file(name), window)).code, 0) << name;
        ASSERT_EQ(mci("play MCI").code, 0) << name;
        EXPECT_FALSE(glSinkLoaded()) << name;
        ASSERT_EQ(mci("close MCI").code, 0) << name;
    }
    // The same window with a video does build it.
    ASSERT_EQ(mci(openCommand(file("clip.mp4"), window)).code, 0);
    EXPECT_TRUE(glSinkLoaded());
    EXPECT_EQ(mci("close MCI").code, 0);
}

// Each open brings its stream to the first picture once: a video straight
// into the sink that draws it, which the stream's picture chose.
TEST_F(Media, DrawsAVideoFromTheOnePrerollOfItsOpen)
{
    Display* display = zelko::testing::drawingDisplay();
    if (!display) GTEST_SKIP() << "no X display";
    const ParentWindow parent(display);
    const Window window = parent.id();

    const struct {
        const char* name;
        std::uintptr_t parent;
        bool video;
    } cases[] = {{"clip.mp4", window, true},   {"clip.mp3", window, false},  {"clip.mp4", 0, true},
                 {"clip.wav", window, false},  {"cover.m4a", window, false}, {"mjpeg.avi", window, true}};
    for (const auto& c : cases) {
        const std::uint64_t before = mediaPrerollCount();
        ASSERT_EQ(mci(openCommand(file(c.name), c.parent)).code, 0) << c.name;
        EXPECT_EQ(mediaPrerollCount() - before, 1u) << c.name << (c.parent ? " in a window" : "");
        EXPECT_EQ(mci("where MCI destination").text, c.video ? "0 0 320 240" : "") << c.name;
        if (c.video && c.parent != 0) {
            ASSERT_EQ(mci("put MCI window at 0 0 400 300").code, 0);
            ASSERT_EQ(mci("play MCI").code, 0);
            WindowPicture seen;
            waitFor([&] { return (seen = sampleWindow(display, window, 400, 300)).colours >= 6; }, milliseconds(5000));
            EXPECT_GE(seen.colours, 6u) << "drawn by the sink that one preroll built";
        }
        ASSERT_EQ(mci("close MCI").code, 0) << c.name;
    }
}

// The windows of GL contexts ("OpenGL renderer") directly under `parent`,
// made by the client whose resource ids `owner`'s share, or by any when 0.
std::vector<Window> glWindowsUnder(Display* display, Window parent, Window owner)
{
    const unsigned long mask = xcb_get_setup(XGetXCBConnection(display))->resource_id_mask;
    std::vector<Window> found;
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name && std::strcmp(name, "OpenGL renderer") == 0 &&
            (owner == 0 || (children[i] & ~mask) == (owner & ~mask)))
            found.push_back(children[i]);
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

// The sink's GL filters (upload, colour conversion) work in the sink's own GL
// context: one context of their own would make each picture cross from it to
// the sink's, and the software renderer do the work twice.
TEST_F(Media, DrawsAVideoWithTheSinksOneGlContext)
{
    Display* display = zelko::testing::drawingDisplay();
    if (!display) GTEST_SKIP() << "no X display";
    const ParentWindow parent(display);
    const Window window = parent.id();

    ASSERT_EQ(mci(openCommand(file("clip.mp4"), window)).code, 0);
    ASSERT_EQ(mci("put MCI window at 0 0 400 300").code, 0);
    ASSERT_EQ(mci("play MCI").code, 0);
    std::vector<Window> sinkWindows;
    waitFor(
        [&] {
            sinkWindows = glWindowsUnder(display, window, 0);
            return !sinkWindows.empty() && sampleWindow(display, window, 400, 300).colours >= 6;
        },
        milliseconds(5000));
    if (sinkWindows.empty() && !glSinkLoaded()) GTEST_SKIP() << "no GL sink on this display";
    ASSERT_EQ(sinkWindows.size(), 1u) << "the GL sink draws inside the window";
    // Any other context of the same GL connection keeps its window at the top.
    const Window root = DefaultRootWindow(display);
    EXPECT_EQ(glWindowsUnder(display, root, sinkWindows.front()).size(), 0u) << "a second GL context";
    EXPECT_EQ(mci("close MCI").code, 0);
}

// An MP3 plays with the small MPEG audio decoder: the codec library that
// decodes everything else drags in some hundred and seventy more.
TEST_F(Media, AnMp3LoadsNoGeneralCodecLibrary)
{
    if (!runsHereOrAlone(!libraryLoaded("libavcodec"))) return;
    ASSERT_EQ(mci(openCommand(file("clip.mp3"))).code, 0);
    ASSERT_EQ(mci("play MCI").code, 0);
    EXPECT_FALSE(libraryLoaded("libavcodec"));
    EXPECT_EQ(mci("close MCI").code, 0);
}

}  // namespace
}  // namespace platform
