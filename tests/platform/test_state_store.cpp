// The state files on a real temporary home: what is saved reads back the
// same, and every kind of damaged file gives defaults, one line on stderr,
// and is moved out of the way of the next save.
#include "platform/state_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace platform {
namespace {

// Each key is paired with one letter per value, i for a number and s for text, so an entry is a
// number followed by a text. Keys that are not listed here load with whatever values they have.
constexpr StateShape kShapes[] = {
    {"entry", "is"},
    {"folder", "s"},
    {"volume", "i"},
};

// Gives each test a new home and points both XDG variables into it, so the store's folders start
// out missing and no test sees another's files.
class StateStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zelko-state-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        ::setenv("XDG_STATE_HOME", (home_ / "state").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        // With an error code, a failed removal is passed over instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(home_, ec);
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
    }

    fs::path file(const char* name) const { return home_ / "state" / "zelko" / name; }

    // Puts raw bytes where loadState looks for them without going through saveState, so a test can
    // give it content that saving would not produce.
    void write(const char* name, const std::string& bytes) const
    {
        fs::create_directories(file(name).parent_path());
        std::ofstream(file(name), std::ios::binary) << bytes;
    }

    // Two lines share the key entry, so a round trip also shows that repeated keys are all kept,
    // in order.
    static StateRecord sample()
    {
        StateRecord r;
        r.addText("folder", "/home/ann/Music");
        r.addNumber("volume", 80);
        r.add("entry", {std::int64_t{1}, std::string("/home/ann/Music/a.mp3")});
        r.add("entry", {std::int64_t{0}, std::string("/home/ann/Music/b.mp3")});
        return r;
    }

    fs::path home_;
};

TEST_F(StateStoreTest, WhatIsSavedReadsBackTheSameInOrder)
{
    StateRecord r = sample();
    // All 256 byte values, among them the zero byte, the quote, the backslash and the newline. A
    // record is one line of the file, so a newline written as it is would split it in two.
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    r.addText("bytes", everyByte);
    // The ends of the 64-bit range, an empty text and a text full of characters that need
    // escaping. Neither this key nor bytes and bare is in kShapes, so their values must come back
    // by the file's own syntax alone.
    r.add("limits", {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), std::string(),
                     std::string("a \"quoted\" \\ name\n")});
    r.add("bare", {});
    ASSERT_TRUE(saveState(StoreFolder::State, "player.state", r).ok());

    testing::internal::CaptureStderr();
    const StateRecord back = loadState(StoreFolder::State, "player.state", kShapes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Stops the test on a mismatch, since the loop below indexes both records by the size of the
    // first.
    ASSERT_EQ(back.lines().size(), r.lines().size());
    for (std::size_t i = 0; i < r.lines().size(); ++i) {
        EXPECT_EQ(back.lines()[i].key, r.lines()[i].key);
        EXPECT_EQ(back.lines()[i].values, r.lines()[i].values) << r.lines()[i].key;
    }
    EXPECT_EQ(back.text("folder"), "/home/ann/Music");
    EXPECT_EQ(back.number("volume"), 80);
    // A number is not turned into text: asking for the wrong type gives nothing.
    EXPECT_EQ(back.text("volume"), std::nullopt);
    EXPECT_EQ(back.all("entry").size(), 2u);

    // One line per value, readable and greppable.
    std::ifstream in(file("player.state"));
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "zelko-state 1");
    EXPECT_EQ(second, "folder \"/home/ann/Music\"");
}

TEST_F(StateStoreTest, SavingMakesAPrivateFolderAndReplacesTheFileWhole)
{
    ASSERT_TRUE(saveState(StoreFolder::Config, "choices", sample()).ok());
    struct stat st {};
    ASSERT_EQ(::stat((home_ / "config" / "zelko").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Shorter than what was saved before, so anything left of the old content would show up as
    // extra lines or as a broken file.
    StateRecord smaller;
    smaller.addNumber("volume", 3);
    ASSERT_TRUE(saveState(StoreFolder::Config, "choices", smaller).ok());
    const StateRecord back = loadState(StoreFolder::Config, "choices", kShapes);
    ASSERT_EQ(back.lines().size(), 1u);
    EXPECT_EQ(back.number("volume"), 3);
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(home_ / "config" / "zelko")) ++files;
    EXPECT_EQ(files, 1);
}

// The buffer is sized by the file: one at the size limit reads whole, one
// byte over it is refused, at small limits and at the default one.
TEST_F(StateStoreTest, AFileReadsWholeUpToTheLimitAndNotAByteMore)
{
    // Makes a valid file of exactly the given size. The head takes 22 bytes and the tail 6, so a
    // size of 64 leaves 36 for the x's. A size below 28 would wrap round in the unsigned
    // subtraction; the smallest used is 63.
    const auto padded = [](std::size_t size) {
        const std::string head = "zelko-state 1\nfolder \"", tail = "\"\nend\n";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    struct Case {
        std::size_t limit, size;
        bool reads;
    };
    const Case cases[] = {
        {64, 63, true},   {64, 64, true},   {64, 65, false},
        {kMaxStateBytes, 3 * 1024 * 1024, true},
        {kMaxStateBytes, kMaxStateBytes, true},
        {kMaxStateBytes, kMaxStateBytes + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        const std::string bytes = padded(c.size);
        write("player.state", bytes);
        testing::internal::CaptureStderr();
        const StateRecord r = loadState(StoreFolder::State, "player.state", kShapes, c.limit);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.reads) {
            EXPECT_EQ(err, "");
            // The literal is the same file with an empty text, 28 bytes, so at 64 bytes the folder
            // must be 36 long. A text cut short by the buffer would fail here.
            EXPECT_EQ(r.text("folder").value_or("").size(), c.size - std::string("zelko-state 1\nfolder \"\"\nend\n").size());
        } else {
            EXPECT_TRUE(r.empty());
            EXPECT_NE(err.find("larger than"), std::string::npos) << err;
        }
        std::error_code ec;
        fs::remove_all(home_ / "state", ec);
    }
}

TEST_F(StateStoreTest, MissingFilesAndFoldersGiveDefaultsQuietly)
{
    // One capture spans both loads, the missing file and the missing folder: neither counts as
    // damage, so neither may print a line.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loadState(StoreFolder::State, "nothing.state", kShapes).empty());
    ::setenv("XDG_STATE_HOME", (home_ / "no" / "such").c_str(), 1);
    EXPECT_TRUE(loadState(StoreFolder::State, "nothing.state", kShapes).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A name with a folder in it names nothing here.
    EXPECT_FALSE(saveState(StoreFolder::State, "../escape", sample()).ok());
    EXPECT_FALSE(fs::exists(home_ / "no" / "escape"));
}

TEST_F(StateStoreTest, FoldersFollowTheXdgVariablesElseTheHome)
{
    EXPECT_EQ(storeFolderPath(StoreFolder::State), (home_ / "state" / "zelko").string());
    EXPECT_EQ(storeFolderPath(StoreFolder::Config), (home_ / "config" / "zelko").string());
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as the XDG rules say
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = oldHome ? oldHome : "";
    ::setenv("HOME", "/home/ann", 1);
    // With the variable unset, the state folder falls back to the one under HOME; the relative
    // config path below must do the same.
    EXPECT_EQ(storeFolderPath(StoreFolder::State), "/home/ann/.local/state/zelko");
    EXPECT_EQ(storeFolderPath(StoreFolder::Config), "/home/ann/.config/zelko");
    if (oldHome) ::setenv("HOME", saved.c_str(), 1);
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string randomBytes(std::size_t n)
{
    std::mt19937 random(7);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

TEST_F(StateStoreTest, EveryBrokenFileGivesDefaultsOneLineAndMovesAside)
{
    const std::string good = formatState(sample());
    struct Case {
        const char* what;
        // Puts the broken thing at the given path, making the parent folders itself because each
        // round starts without them.
        std::function<void(const fs::path&)> make;
    };
    const auto bytes = [&](std::string content) {
        // The content is captured by value, since the returned function runs long after the call
        // that made it has ended.
        return [this, content](const fs::path& p) {
            fs::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary) << content;
        };
    };
    // Each case spoils one thing. The file cut at a line's end lacks only its closing end line, so
    // every line left in it is valid. The number too large has 20 digits, while the largest 64-bit
    // one has 19. The control byte's literal is in two pieces because b is a hexadecimal digit and
    // would be read as part of the escape.
    const Case cases[] = {
        {"empty", bytes("")},
        {"cut in a line", bytes(good.substr(0, good.size() / 2))},
        {"cut at a line's end", bytes(good.substr(0, good.rfind("end\n")))},
        {"binary", bytes(randomBytes(4096))},
        {"10 MB", bytes("zelko-state 1\n" + std::string(10 * 1024 * 1024, 'x') + "\nend\n")},
        {"no header", bytes("folder \"/x\"\nend\n")},
        {"another version", bytes("zelko-state 2\nend\n")},
        {"a known key of another shape", bytes("zelko-state 1\nvolume \"loud\"\nend\n")},
        {"a tick without its path", bytes("zelko-state 1\nentry 1\nend\n")},
        {"a bad escape", bytes("zelko-state 1\nfolder \"a\\qb\"\nend\n")},
        {"a raw control byte", bytes("zelko-state 1\nfolder \"a\x01"
                                     "b\"\nend\n")},
        {"a CR LF file", bytes("zelko-state 1\r\nend\r\n")},
        {"a number too large", bytes("zelko-state 1\nvolume 99999999999999999999\nend\n")},
        {"text after the end", bytes(good + "volume 3\n")},
        {"a link to /etc/shadow",
         [](const fs::path& p) {
             fs::create_directories(p.parent_path());
             fs::create_symlink("/etc/shadow", p);
         }},
        {"a link to a good file",
         [&](const fs::path& p) {
             // The target holds a valid file, so what is refused here is the link itself and not
             // its content.
             bytes(good)(home_ / "elsewhere");
             fs::create_directories(p.parent_path());
             fs::create_symlink(home_ / "elsewhere", p);
         }},
        {"a folder in its place", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
        {"a pipe in its place",
         [](const fs::path& p) {
             fs::create_directories(p.parent_path());
             // Opening a pipe for reading normally waits for a writer, and none comes here, so a
             // load that simply opened it would hang the test.
             ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path p = file("player.state");
        c.make(p);
        testing::internal::CaptureStderr();
        const StateRecord r = loadState(StoreFolder::State, "player.state", kShapes);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(r.empty());
        // Exactly one newline means exactly one line, and the next check wants the file's path in
        // it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(p.string()), std::string::npos) << err;
        // symlink_status looks at the link and not at its target, so a link left in place is seen
        // whatever it points to.
        EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << "still in the way";
        EXPECT_TRUE(fs::exists(fs::symlink_status(p.string() + ".broken")));
        // The next save takes the name, and reads back.
        ASSERT_TRUE(saveState(StoreFolder::State, "player.state", sample()).ok());
        EXPECT_EQ(loadState(StoreFolder::State, "player.state", kShapes).number("volume"), 80);
        std::error_code ec;
        // Clears the saved file and the .broken one, so the next case starts with both names free.
        fs::remove_all(home_ / "state", ec);
        fs::remove(home_ / "elsewhere", ec);
    }
}

TEST_F(StateStoreTest, KeysOfANewerProgramAreKeptAndUnknownShapesAllowed)
{
    // The key equaliser is not in kShapes, yet its text and number must both be kept, while volume
    // beside it is still checked against its shape.
    write("player.state", "zelko-state 1\nvolume 5\nequaliser \"rock\" 3\nend\n");
    const StateRecord r = loadState(StoreFolder::State, "player.state", kShapes);
    EXPECT_EQ(r.number("volume"), 5);
    ASSERT_EQ(r.all("equaliser").size(), 1u);
    EXPECT_EQ(r.all("equaliser")[0]->values.size(), 2u);
}

}  // namespace
}  // namespace platform
