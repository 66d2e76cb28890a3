// Each program started over a damaged memory file of its own: it starts with
// its defaults, says so in one line on stderr, moves the file out of the way
// and writes a good one at its next end. Offscreen, with doubles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "cleaner/shell.h"
#include "platform/mixer.h"
#include "player/playlist.h"
#include "player/shell.h"
#include "player/state.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_mixer.h"

namespace fs = std::filesystem;

namespace {

// One program as the table drives it.
struct Program {
    const char* name;
    const char* folderVariable;  // where its file lives
    const char* file;
    std::function<tk::Window*()> start;
    std::function<void(tk::Window&)> change;     // as a user would, so that there is something to keep
    std::function<bool(tk::Window&)> isDefault;  // nothing of the change is left
};

// Looked up afresh on each call, because the test starts and ends the program many times and a
// kept reference would not outlive its window.
tk::Control& playlist() { return zelvora::playlistWindow()->control("选择列表框1"); }

// True for an empty list as well, whatever `ticked` is.
bool allTicked(tk::Control& list, bool ticked)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.itemChecked(i) != ticked) return false;
    return true;
}

const Program kPrograms[] = {
    {"Zelvora", "XDG_STATE_HOME", "zelvora.state",
     [] {
         // Every start shares one process, so entries from the previous start could still be in
         // memory; after this reset, what isDefault sees can't be left over from it.
         zelvora::state() = zelvora::PlayerState{};
         return zelvora::startPlayer(zelko::testing::testApp());
     },
     [](tk::Window&) {
         zelvora::addEntries({"/m/a.mp3", "/m/b.mp3"});
         playlist().setItemChecked(1, true);
     },
     [](tk::Window& main) {
         return playlist().count() == 0 && main.control("通用对话框1").initialDirectory().empty() &&
                zelvora::playlistWindow()->control("目录框1").path() == "C:\\" && !zelvora::state().videoPlace.chosenByUser;
     }},
    {"Brenvik", "XDG_CONFIG_HOME", "brenvik.choices", [] { return brenvik::startCleaner(zelko::testing::testApp()); },
     [](tk::Window& main) {
         // Each of the two lists gets one item set against the default that isDefault checks, so a
         // restored change shows up in either.
         main.control("选择列表框3").setItemChecked(4, false);
         main.control("选择列表框1").setItemChecked(1, true);
     },
     [](tk::Window& main) {
         return allTicked(main.control("选择列表框3"), true) && allTicked(main.control("选择列表框1"), false);
     }},
};

std::string randomBytes(std::size_t n)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 gen(24);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen());
    return out;
}

// Qt has its own say on the offscreen platform (no tray there); ours start "zelko: ".
int linesOfOurs(const std::string& said)
{
    std::istringstream in(said);
    int n = 0;
    // rfind with position 0 can match only at the start of the line; the comparison adds 1 or 0.
    for (std::string line; std::getline(in, line);) n += line.rfind("zelko: ", 0) == 0;
    return n;
}

// A file that can't be opened gives an empty string, which the test's check on `good` then
// catches.
std::string contentsOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BrokenMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        zelko::testing::installScriptedDialogs();
        zelko::testing::installRecordingMedia();
        // The opener's capture keeps this state alive after SetUp returns, and every mixer it
        // opens works on the same one.
        auto mixer = std::make_shared<platform::MemoryMixer::State>();
        platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
    }
    void TearDown() override
    {
        platform::setMixerOpener({});
        platform::setMediaEngine(nullptr);
    }

    // The folder variable must be set, since fs::path can't be built from the null that getenv
    // returns otherwise.
    static fs::path pathOf(const Program& p) { return fs::path(std::getenv(p.folderVariable)) / "zelko" / p.file; }

    // A good file, written by the program itself at its end after a start afresh.
    static std::string goodFile(const Program& p)
    {
        // Otherwise the program would load the file of the previous case and make its change on
        // top of that.
        fs::remove_all(pathOf(p));
        tk::Window* main = p.start();
        p.change(*main);
        tk::destroyWindow(main);
        return contentsOf(pathOf(p));
    }
};

TEST_F(BrokenMemory, EachDamagedFileGivesDefaultsOneLineAndIsReplacedAtTheEnd)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&, const std::string& good)> make;
    };
    // Turns a function from good text to damaged text into a `make`. The stream is a temporary, so
    // the file is flushed and closed before the program starts.
    const auto bytes = [](std::function<std::string(const std::string&)> of) {
        return [of](const fs::path& p, const std::string& good) { std::ofstream(p, std::ios::binary) << of(good); };
    };
    const Case cases[] = {
        {"empty", bytes([](const std::string&) { return std::string(); })},
        {"cut short", bytes([](const std::string& good) { return good.substr(0, good.size() * 2 / 3); })},
        {"binary", bytes([](const std::string&) { return randomBytes(8192); })},
        {"10 MB", bytes([](const std::string& good) {
             // Takes off four bytes, the length of the "end\n" put back after an entry of
             // 10,485,760 characters.
             return good.substr(0, good.size() - 4) + "entry 1 \"" + std::string(10 << 20, 'x') + "\"\nend\n";
         })},
        {"a link to /etc/shadow", [](const fs::path& p, const std::string&) { fs::create_symlink("/etc/shadow", p); }},
        {"a folder in its place", [](const fs::path& p, const std::string&) { fs::create_directories(p / "inside"); }},
    };
    struct stat shadowBefore {};
    const bool shadow = ::stat("/etc/shadow", &shadowBefore) == 0;
    for (const Program& program : kPrograms) {
        const fs::path path = pathOf(program);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program.name) + ": " + c.what);
            const std::string good = goodFile(program);
            ASSERT_FALSE(good.empty());
            // The path must be free, as create_symlink fails on an existing name.
            fs::remove_all(path);
            c.make(path, good);

            ::testing::internal::CaptureStderr();
            tk::Window* main = program.start();
            const std::string said = ::testing::internal::GetCapturedStderr();
            ASSERT_NE(main, nullptr);
            EXPECT_TRUE(program.isDefault(*main));
            EXPECT_EQ(linesOfOurs(said), 1) << said;
            EXPECT_NE(said.find(path.string()), std::string::npos) << said;
            // symlink_status looks at the link itself, so a link that was moved aside counts
            // without its target being consulted.
            EXPECT_TRUE(fs::exists(fs::symlink_status(path.string() + ".broken")));

            // Its end writes a good file of its own where the damaged one was.
            program.change(*main);
            tk::destroyWindow(main);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            // Defaults plus the same change must give the same bytes; anything salvaged from the
            // damaged file would differ.
            EXPECT_EQ(contentsOf(path), good);
            // Cleared so that the next case can't pass on this one's leftover; it may be a folder,
            // hence remove_all.
            fs::remove_all(path.string() + ".broken");
        }
    }
    struct stat shadowAfter {};
    if (shadow) {
        ASSERT_EQ(::stat("/etc/shadow", &shadowAfter), 0);
        EXPECT_EQ(shadowAfter.st_size, shadowBefore.st_size);
        EXPECT_EQ(shadowAfter.st_mtim.tv_sec, shadowBefore.st_mtim.tv_sec) << "nothing was written through the link";
    }
}

}  // namespace
