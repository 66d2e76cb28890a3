// Playlist files on this machine, read as the bar imports them.
#include "platform/playlist_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform::radio {
namespace {

// Writes small playlist files into a fresh temporary folder for each test and checks what
// readPlaylistFile makes of them: either entries with their titles, or a problem and no entries.
// The tests are tables of cases run in a loop, with write turning a name and a text into a path.
// SetUp has to make the folder first, since that path is also part of the expected results:
// relative entries are resolved against it.
class PlaylistFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/zelko-lists-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before a test reads it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string folder;
};

TEST_F(PlaylistFileTest, EachFormGivesItsAddressesWholeWithTheirTitles)
{
    const struct {
        const char* name;
        std::string text;
    } lists[] = {
        {"a.pls", "[playlist]\nNumberOfEntries=2\nFile1=http://127.0.0.1:8000/live\nTitle1=Live\nFile2=sub/b.mp3\n"},
        {"a.m3u", "#EXTM3U\n#EXTINF:-1,Live\nhttp://127.0.0.1:8000/live\nsub/b.mp3\n"},
        {"a.xspf",
         "<?xml version=\"1.0\"?><playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>"
         "<track><title>Live</title><location>http://127.0.0.1:8000/live</location></track>"
         "<track><location>sub/b.mp3</location></track></trackList></playlist>"},
        // Known by its content, whatever its name.
        {"stations.txt", "[playlist]\nFile1=http://127.0.0.1:8000/live\nTitle1=Live\nFile2=sub/b.mp3\n"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        const ListFile list = readPlaylistFile(write(l.name, l.text));
        EXPECT_EQ(list.problem, ListFileProblem::None);
        EXPECT_EQ(list.entries, (std::vector<PlaylistEntry>{{"http://127.0.0.1:8000/live", "Live"},
                                                            {"file://" + folder + "/sub/b.mp3", ""}}));
    }
}

TEST_F(PlaylistFileTest, WhatIsNoListOrTooMuchOfOneIsRefused)
{
    // Opening a pipe that has no writer normally blocks, so a reader that opened it like a plain
    // file would hang here.
    const std::string fifo = folder + "/pipe.m3u";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The loop stops at the first size above kMaxPlaylistBytes. Its lines are well-formed entries,
    // leaving size as the reason to refuse the file.
    std::string big = "[playlist]\n";
    while (big.size() <= kMaxPlaylistBytes) big += "File1=http://127.0.0.1:9/nothing.mp3\n";
    const struct {
        std::string path;
        ListFileProblem problem;
    } cases[] = {
        {folder + "/missing.pls", ListFileProblem::Unreadable},
        {folder, ListFileProblem::Unreadable},
        {fifo, ListFileProblem::Unreadable},  // never waited on
        {write("big.pls", big), ListFileProblem::TooLarge},
        {write("page.m3u", "<!DOCTYPE html><html><body>radio</body></html>"), ListFileProblem::NotAList},
        {write("live.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg1.ts\n"), ListFileProblem::NotAList},
        {write("empty.pls", "[playlist]\nNumberOfEntries=0\n"), ListFileProblem::Empty},
        {write("strange.m3u", "#EXTM3U\nmms://radio.example/live\n"), ListFileProblem::Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ListFile list = readPlaylistFile(c.path);
        EXPECT_EQ(list.problem, c.problem);
        // A refused file must not hand back the part that was read.
        EXPECT_TRUE(list.entries.empty());
    }
}

}  // namespace
}  // namespace platform::radio
