// Every type the player's menu entry claims is one it really plays: a small
// file of each is made with gst-launch-1.0, the desktop's own type database
// must give that file the claimed type, and the media commands must open it
// and play it on.

#include "platform/media.h"

#include <gtest/gtest.h>

#include <QMimeDatabase>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One row of the table: the type the menu entry must claim, the name the file gets in the suite's
// directory, and the gst-launch-1.0 arguments that make it. The extension matters, since the type
// database looks at the name as well as the content.
struct Recipe {
    const char* mime;
    const char* file;
    std::string pipeline;  // {} is the output file
};

// 22 buffers of 2205 samples make 48510 samples, which at 44100 a second is 1.1 seconds. That
// leaves room above the 800 ms length and the 200 ms position the playing test asks for; shorten
// it only with those in mind.
const std::string kSound = "audiotestsrc num-buffers=22 samplesperbuffer=2205 ! audio/x-raw,rate=44100,channels=2";
// 25 frames at 25 a second, so one second, again above the 800 ms limit.
const std::string kVideo =
    "videotestsrc num-buffers=25 ! video/x-raw,width=160,height=120,framerate=25/1 ! videoconvert";

// Both tests walk this one list, so a new row is at once compared with the menu entry and played.
// Each pipeline needs one {} for the output path. In the video/mp4 row the muxer is named m and
// the trailing "m." links the sound branch into it, which is why its {} stands in the middle of
// the text.
const std::vector<Recipe>& recipes()
{
    static const std::vector<Recipe> list{
        {"audio/x-wav", "clip.wav", kSound + " ! wavenc ! filesink location={}"},
        // With the Xing header most encoders write; without one, so short a file's
        // length is only estimated while it loads.
        {"audio/mpeg", "clip.mp3", kSound + " ! lamemp3enc ! xingmux ! id3v2mux ! filesink location={}"},
        {"audio/x-vorbis+ogg", "clip.ogg", kSound + " ! audioconvert ! vorbisenc ! oggmux ! filesink location={}"},
        {"audio/x-opus+ogg", "clip.opus",
         kSound + " ! audioconvert ! audioresample ! opusenc ! oggmux ! filesink location={}"},
        {"audio/flac", "clip.flac", kSound + " ! audioconvert ! flacenc ! filesink location={}"},
        {"audio/mp4", "clip.m4a", kSound + " ! audioconvert ! avenc_aac ! mp4mux ! filesink location={}"},
        {"audio/aac", "clip.aac", kSound + " ! audioconvert ! avenc_aac ! aacparse ! avmux_adts ! filesink location={}"},
        {"audio/x-aiff", "clip.aiff", kSound + " ! audioconvert ! aiffmux ! filesink location={}"},
        {"audio/basic", "clip.au", kSound + " ! audioconvert ! avmux_au ! filesink location={}"},
        {"audio/x-ms-wma", "clip.wma", kSound + " ! audioconvert ! avenc_wmav2 ! asfmux ! filesink location={}"},
        {"audio/x-matroska", "clip.mka", kSound + " ! audioconvert ! vorbisenc ! matroskamux ! filesink location={}"},
        {"audio/x-wavpack", "clip.wv", kSound + " ! audioconvert ! wavpackenc ! filesink location={}"},
        {"video/mp4", "clip.mp4",
         kVideo + " ! openh264enc ! h264parse ! mp4mux name=m ! filesink location={} " + kSound +
             " ! audioconvert ! avenc_aac ! m."},
        {"video/quicktime", "clip.mov", kVideo + " ! openh264enc ! h264parse ! qtmux ! filesink location={}"},
        {"video/x-msvideo", "clip.avi", kVideo + " ! avenc_mpeg4 ! avimux ! filesink location={}"},
        {"video/mpeg", "clip.mpg", kVideo + " ! mpeg2enc format=0 ! mpegvideoparse ! avmux_mpeg ! filesink location={}"},
        {"video/x-matroska", "clip.mkv", kVideo + " ! openh264enc ! h264parse ! matroskamux ! filesink location={}"},
        {"video/webm", "clip.webm", kVideo + " ! vp8enc deadline=1 ! webmmux ! filesink location={}"},
        {"video/ogg", "clip.ogv", kVideo + " ! theoraenc ! oggmux ! filesink location={}"},
        {"video/x-ms-wmv", "clip.wmv", kVideo + " ! avenc_wmv2 ! asfmux ! filesink location={}"},
        {"video/x-flv", "clip.flv", kVideo + " ! avenc_flv ! flvmux ! filesink location={}"},
        {"video/3gpp", "clip.3gp", kVideo + " ! openh264enc ! h264parse ! 3gppmux ! filesink location={}"},
    };
    return list;
}

// Reads the types from the first MimeType= line of the desktop entry. An unreadable file or a
// missing line gives an empty set, which then fails the comparison with the table.
std::set<std::string> claimedTypes()
{
    std::ifstream entry(ZELKO_PLAYER_DESKTOP_ENTRY);
    std::string line;
    while (std::getline(entry, line)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. The prefix is 9 characters long, hence the substr(9) below.
        if (line.rfind("MimeType=", 0) != 0) continue;
        std::set<std::string> types;
        std::istringstream list(line.substr(9));
        for (std::string type; std::getline(list, type, ';');)
            if (!type.empty()) types.insert(type);
        return types;
    }
    return {};
}

// Sends one command and returns its reply text; the result code goes to `code` when the caller
// passes one. The buffer starts out empty, so a command that writes no reply reads as "" and atoll
// turns that into 0.
std::string mci(const std::string& command, int* code = nullptr)
{
    char reply[128] = "";
    const int rc = platform::mciSendString(command, reply, sizeof reply, 0);
    if (code) *code = rc;
    return reply;
}

class MimeTypes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/zelko-mime-XXXXXX";
        // mkdtemp writes the final name over the X's in place, so the pattern has to be a writable
        // array and not a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    static void TearDownTestSuite()
    {
        // A failed ASSERT leaves the playing test before its own close, so whatever is still open
        // is closed here before the files are deleted.
        mci("close all");
        std::error_code ignored;
        // The overload with an error code does not throw when a file cannot be removed, so
        // cleaning up cannot fail the suite.
        fs::remove_all(dir, ignored);
    }
    static fs::path dir;
};
fs::path MimeTypes::dir;

// The list in the menu entry and the table here are the same set, so a type
// can be claimed only with a file that shows it plays.
TEST_F(MimeTypes, TheEntryClaimsExactlyTheTypesTestedHere)
{
    std::set<std::string> tested;
    for (const auto& r : recipes()) tested.insert(r.mime);
    EXPECT_EQ(claimedTypes(), tested);
}

TEST_F(MimeTypes, EachClaimedTypeIsRecognisedOpensAndPlays)
{
    const QMimeDatabase types;
    for (const auto& r : recipes()) {
        SCOPED_TRACE(r.mime);
        const fs::path file = dir / r.file;
        std::string pipeline = r.pipeline;
        // The path goes in single quotes because the pipeline is run through the shell. A row
        // without {} would make find return npos and replace throw.
        pipeline.replace(pipeline.find("{}"), 2, "'" + file.string() + "'");
        // An encoder that is not installed fails the test here rather than skipping the row, and
        // the ASSERT ends the loop, so later rows are not tried.
        ASSERT_EQ(std::system(("gst-launch-1.0 -q " + pipeline + " >/dev/null 2>&1").c_str()), 0) << pipeline;

        // What a file manager would offer the player for.
        const QMimeType claimed = types.mimeTypeForName(QString::fromLatin1(r.mime));
        const QMimeType found = types.mimeTypeForFile(QString::fromStdString(file.string()));
        // mimeTypeForName resolves aliases, so comparing the types themselves accepts a claimed
        // alias of the found type. A more specific type that inherits from the claimed one passes
        // too.
        EXPECT_TRUE(found == claimed || found.inherits(claimed.name())) << found.name().toStdString();

        int code = -1;
        mci("open \"" + file.string() + "\" type MPEGVideo alias M", &code);
        ASSERT_EQ(code, 0);
        // Makes length and position come back in milliseconds, the unit of the 800 and 200 below.
        mci("set M time format milliseconds");
        EXPECT_GT(std::atoll(mci("status M length").c_str()), 800);
        // The comma runs the command first and then yields the code it stored, so both fit in one
        // ASSERT.
        ASSERT_EQ((mci("play M", &code), code), 0);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        long long position = 0;
        // Polls every 20 ms and stops at the first position of 200 or more. The assignment inside
        // the condition keeps the last reading for the check after the loop, also when the five
        // seconds run out.
        while (Clock::now() < deadline && (position = std::atoll(mci("status M position").c_str())) < 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_GE(position, 200) << "the position never moved on";
        // Frees the alias M, which the next row opens again.
        mci("close M");
    }
}

}  // namespace
