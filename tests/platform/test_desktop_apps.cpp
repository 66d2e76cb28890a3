// The desktop's preferred application for a file type, from MIME lists and
// desktop entries in a temporary XDG tree, and the companions started through
// it or through the command settings.ini names.
#include "platform/companions.h"
#include "platform/desktop_apps.h"
#include "platform/launcher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

using Args = std::vector<std::string>;

// Points the XDG variables and PATH into a temporary tree, so that the lookups under test meet the
// lists, entries and programs a test writes there and not those of the machine. Every test gets a
// fresh tree in which nothing is installed yet.
class DesktopAppsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array.
        char tmpl[] = "/tmp/zelko-xdg-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // The old values are saved before the first of them is overwritten; nullopt marks a
        // variable that was not set at all, which is not the same as one set to an empty string.
        for (const char* v :
             {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH"})
            saved_.emplace_back(v, std::getenv(v) ? std::optional<std::string>(std::getenv(v)) : std::nullopt);
        set("XDG_CONFIG_HOME", "config");
        set("XDG_CONFIG_DIRS", "etc-xdg");
        set("XDG_DATA_HOME", "data");
        ::setenv("XDG_DATA_DIRS", ((root_ / "usr-local").string() + ":" + (root_ / "usr").string()).c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
        // PATH holds this one folder, so a bare program name is found there only once program()
        // has made it.
        fs::create_directories(root_ / "bin");
        ::setenv("PATH", (root_ / "bin").c_str(), 1);
    }
    void TearDown() override
    {
        // The `else` belongs to the inner `if`: a variable that had no value before the test is
        // removed again, not left empty.
        for (const auto& [name, value] : saved_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        // With an error code, a failed clean-up does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    void set(const char* variable, const char* under) { ::setenv(variable, (root_ / under).c_str(), 1); }

    void write(const fs::path& relative, const std::string& text) const
    {
        // Parent folders are made as needed, and the stream truncates, so writing the same path
        // again replaces the earlier text. The tables below rely on that from case to case.
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    // An executable of that name on PATH.
    std::string program(const std::string& name) const
    {
        const fs::path p = root_ / "bin" / name;
        std::ofstream(p) << "#!/bin/sh\n";
        ::chmod(p.c_str(), 0755);
        // The full path lets an Exec line name the program without a search of PATH.
        return p.string();
    }
    // A desktop entry in the user's applications folder (or `folder`).
    void entry(const std::string& id, const std::string& exec, const std::string& extra = {},
               const std::string& folder = "data/applications") const
    {
        // `extra` lands after Exec, still inside the [Desktop Entry] group, so each line in it
        // must end with its own newline.
        write(fs::path(folder) / id, "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec + "\n" + extra);
    }
    std::optional<std::string> preferred(const char* type = "audio/mpeg") const
    {
        // Zelvora is ruled out in two ways, by the id of its entry and by the name of its program.
        // The first table below covers the id, the second the program.
        const auto app = preferredApplication(type, {"org.zelko.Zelvora.desktop"}, "Zelvora");
        return app ? std::optional<std::string>(app->id) : std::nullopt;
    }

    fs::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// All five entries are equally able to start, so the choice between them rests on the lists alone.
TEST_F(DesktopAppsTest, TheMimeDefaultsChooseTheApplicationInTheirOrderOfWeight)
{
    program("player");
    for (const char* id : {"a.desktop", "b.desktop", "c.desktop", "d.desktop", "e.desktop"}) entry(id, "player %U");
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;  // relative path, contents
        std::optional<std::string> chosen;
    };
    // The case of the removed association combines three files: the user's list removes a and c,
    // the system's list adds a, and the cache offers c and then e. Both a and c are struck out
    // wherever they come from, which leaves e.
    const Case cases[] = {
        {"nothing says", {}, std::nullopt},
        {"the user's default",
         {{"config/mimeapps.list", "[Default Applications]\naudio/mpeg=b.desktop;\n"}},
         "b.desktop"},
        {"the user's list over the system's",
         {{"config/mimeapps.list", "[Default Applications]\naudio/mpeg=b.desktop\n"},
          {"etc-xdg/mimeapps.list", "[Default Applications]\naudio/mpeg=c.desktop\n"}},
         "b.desktop"},
        {"the desktop's own list first",
         {{"config/mimeapps.list", "[Default Applications]\naudio/mpeg=b.desktop\n"},
          {"config/gnome-mimeapps.list", "[Default Applications]\naudio/mpeg=d.desktop\n"}},
         "d.desktop"},
        {"a default not installed gives way to the next",
         {{"config/mimeapps.list", "[Default Applications]\naudio/mpeg=gone.desktop;c.desktop;\n"}},
         "c.desktop"},
        {"Zelvora itself is never chosen",
         {{"config/mimeapps.list", "[Default Applications]\naudio/mpeg=org.zelko.Zelvora.desktop;e.desktop\n"}},
         "e.desktop"},
        {"an added association when no default is installed",
         {{"data/applications/mimeapps.list", "[Added Associations]\naudio/mpeg=a.desktop;\n"}},
         "a.desktop"},
        {"the installed entries' cache last",
         {{"usr/applications/mimeinfo.cache", "[MIME Cache]\naudio/mpeg=c.desktop;\naudio/x-wav=d.desktop;\n"}},
         "c.desktop"},
        {"an association a list removes is not offered",
         {{"config/mimeapps.list", "[Removed Associations]\naudio/mpeg=a.desktop;c.desktop;\n"},
          {"etc-xdg/mimeapps.list", "[Added Associations]\naudio/mpeg=a.desktop;\n"},
          {"usr/applications/mimeinfo.cache", "[MIME Cache]\naudio/mpeg=c.desktop;e.desktop;\n"}},
         "e.desktop"},
        {"another type's default is not this one's",
         {{"config/mimeapps.list", "[Default Applications]\nvideo/mp4=a.desktop\n"}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("XDG_CURRENT_DESKTOP", "GNOME:Unity", 1);
        // Wipes what the previous case wrote. The data folder is not removed whole, because the
        // five entries made above live in it; just its list goes.
        for (const char* folder : {"config", "etc-xdg", "usr"}) fs::remove_all(root_ / folder);
        fs::remove(root_ / "data/applications/mimeapps.list");
        for (const auto& [path, text] : c.files) write(path, text);
        EXPECT_EQ(preferred(), c.chosen);
    }
}

// Each case rewrites one entry and makes it the only default. No other list or cache offers a
// substitute, so an empty result means that the entry itself was refused.
TEST_F(DesktopAppsTest, OnlyEntriesThatCanStartAsTheyAreAreChosen)
{
    program("player");
    struct Case {
        const char* what;
        std::string exec;
        std::string extra;
        bool chosen;
    };
    // program("Zelvora") runs while the table is built, so that executable does exist. Its case is
    // refused for the program's name, under an entry id that is not on the excluded list.
    const Case cases[] = {
        {"a plain entry", "player", "", true},
        {"hidden", "player", "Hidden=true\n", false},
        {"a terminal program", "player", "Terminal=true\n", false},
        {"its TryExec missing", "player", "TryExec=no-such-program\n", false},
        {"its program missing", "no-such-program %f", "", false},
        {"Zelvora under another entry", program("Zelvora") + " %F", "", false},
        {"an Exec line with an open quote", "\"player", "", false},
        {"an Exec line with an unknown field code", "player %z", "", false},
        {"only a field code", "%f", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry("only.desktop", c.exec, c.extra);
        write("config/mimeapps.list", "[Default Applications]\naudio/mpeg=only.desktop\n");
        EXPECT_EQ(preferred().has_value(), c.chosen);
    }
    // An id whose dashes stand for a sub-folder of the applications folder.
    fs::remove(root_ / "data/applications/only.desktop");
    // The file is usr/applications/vendor/player.desktop, and the list asks for it as
    // vendor-player.desktop.
    entry("player.desktop", "player", "", "usr/applications/vendor");
    write("config/mimeapps.list", "[Default Applications]\naudio/mpeg=vendor-player.desktop\n");
    EXPECT_EQ(preferred(), "vendor-player.desktop");
}

TEST(ExecLine, QuotingIsUndoneAndFieldCodesFilledInWithNoShell)
{
    // The values stand for %c, %i and %k, in that order.
    const DesktopEntryFields fields{"Player", "player-icon", "/usr/share/applications/player.desktop"};
    struct Case {
        const char* exec;
        std::optional<Args> arguments;
    };
    // With no file to pass, a lone %U or %f leaves no argument at all, while --file=%f keeps its
    // prefix as "--file=" and a quoted empty string stays as an empty argument. %i becomes two
    // arguments. Shell characters are plain text split at spaces, so "$HOME;rm" is one argument. A
    // bad line gives nullopt, not a partial list.
    const Case cases[] = {
        {"player %U", Args{"player"}},
        {"player --enqueue %f", Args{"player", "--enqueue"}},
        {"\"/opt/My Player/player\" --x", Args{"/opt/My Player/player", "--x"}},
        {"player \"a \\\"b\\\" \\$HOME \\`id\\` \\\\\"", Args{"player", "a \"b\" $HOME `id` \\"}},
        {"player $HOME;rm -rf ~ `id` | cat", Args{"player", "$HOME;rm", "-rf", "~", "`id`", "|", "cat"}},
        {"player %i --name %c %k",
         Args{"player", "--icon", "player-icon", "--name", "Player", "/usr/share/applications/player.desktop"}},
        {"player 100%% --file=%f", Args{"player", "100%", "--file="}},
        {"player \"\" x", Args{"player", "", "x"}},
        {"player \"open", std::nullopt},
        {"player %z", std::nullopt},
        {"player 100%", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(execArguments(c.exec, fields), c.arguments) << c.exec;
}

// Records what it is asked to start; a command line in `missing` is found nowhere.
class RecordingLauncher : public ProgramLauncher {
public:
    std::vector<std::string> commandLines;
    std::vector<Args> argumentLists;
    std::vector<std::string> missing;
    bool run(std::string_view commandLine) override
    {
        // Recorded before the check, so a failed attempt shows up in the list too.
        commandLines.emplace_back(commandLine);
        return std::find(missing.begin(), missing.end(), commandLine) == missing.end();
    }
    // Always succeeds; `missing` applies to command lines alone.
    bool runArguments(const Args& arguments) override
    {
        argumentLists.push_back(arguments);
        return true;
    }
};

TEST_F(DesktopAppsTest, TheMp3PlayerComesFromTheSettingsItsNameOrTheDesktop)
{
    program("player");
    // No file is handed over, so %U vanishes and the expected arguments are "player" and "--play".
    entry("player.desktop", "player --play %U");
    write("config/mimeapps.list", "[Default Applications]\naudio/mpeg=player.desktop\n");
    struct Case {
        const char* what;
        const char* settings;
        std::vector<std::string> missing;
        const char* commandLine;
        bool started;
        std::vector<std::string> commandLines;
        std::vector<Args> argumentLists;
    };
    // An empty list of command lines in the settings cases shows that a configured program is
    // started without trying the companion's own name first. The section appears as both
    // [programs] and [Programs], and nimbrel in lower case serves NimbrelXP版.exe. The missing
    // cleaner makes one failed attempt and never reaches the desktop's player.
    const Case cases[] = {
        {"found by its own name", "", {}, "Quorrin.exe", true, {"Quorrin.exe"}, {}},
        {"not found: the desktop's MP3 player",
         "",
         {"Quorrin.exe"},
         "Quorrin.exe",
         true,
         {"Quorrin.exe"},
         {{"player", "--play"}}},
        {"named in settings.ini, quoted as an entry quotes",
         "[programs]\nQuorrin = \"/opt/My Player/player\" --new-window\n",
         {},
         "Quorrin.exe",
         true,
         {},
         {{"/opt/My Player/player", "--new-window"}}},
        {"the net bar named in settings.ini",
         "[Programs]\nnimbrel=/opt/bar\n",
         {},
         "NimbrelXP版.exe",
         true,
         {},
         {{"/opt/bar"}}},
        {"a missing cleaner is no MP3 player", "", {"Brenvik.exe"}, "Brenvik.exe", false, {"Brenvik.exe"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("config/zelko/settings.ini", c.settings);
        auto owned = std::make_unique<RecordingLauncher>();
        // Moving the unique_ptr hands over ownership but leaves the object where it is, so this
        // reference still reads the records afterwards. It is used only until the launcher is
        // replaced at the end of the case.
        RecordingLauncher& launcher = *owned;
        launcher.missing = c.missing;
        setProgramLauncher(std::move(owned));
        EXPECT_EQ(startCompanion(c.commandLine), c.started);
        EXPECT_EQ(launcher.commandLines, c.commandLines);
        EXPECT_EQ(launcher.argumentLists, c.argumentLists);
        setProgramLauncher(nullptr);
    }
    // No MP3 player anywhere.
    fs::remove(root_ / "config/mimeapps.list");
    // player.desktop is still installed, but no list ties it to audio/mpeg any more, so being
    // installed is not enough to be chosen.
    write("config/zelko/settings.ini", "");
    auto owned = std::make_unique<RecordingLauncher>();
    owned->missing = {"Quorrin.exe"};
    setProgramLauncher(std::move(owned));
    EXPECT_FALSE(startCompanion("Quorrin.exe"));
    setProgramLauncher(nullptr);
}

}  // namespace
}  // namespace platform
