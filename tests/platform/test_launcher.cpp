// Starting companions for real: scripts in a temporary folder put first on PATH.

#include "platform/launcher.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

// close_range as an old kernel answers it, when a test asks: not there.
bool closeRangeMissing = false;
// Defined in the test program, this is found before the C library's function of the same name, so
// calls land here. extern "C" keeps the plain symbol name that makes this work.
extern "C" int close_range(unsigned int first, unsigned int last, int flags) noexcept
{
    // RTLD_NEXT looks past this program for the next definition; an ordinary lookup could find
    // this function again and recurse. The static keeps the result of the first call.
    static const auto system = reinterpret_cast<int (*)(unsigned, unsigned, int)>(dlsym(RTLD_NEXT, "close_range"));
    if (!closeRangeMissing) return system(first, last, flags);
    // ENOSYS with -1 is how a kernel reports a system call it doesn't have.
    errno = ENOSYS;
    return -1;
}

namespace platform {
namespace {

namespace fs = std::filesystem;

// The temporary folder goes in front of PATH, so its scripts win over installed programs of the
// same name. The old PATH stays behind it because the scripts themselves need basename, mv and the
// like.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zelko-launch.XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        ::setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
        ::setenv("ZELKO_LAUNCH_PROBE", "from-caller", 1);
    }
    void TearDown() override
    {
        ::setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }

    // A script that reports its argument count, the caller's variable and its
    // own name in `<name>.out`, written whole through a rename.
    void writeScript(const std::string& name, const std::string& extra = {})
    {
        const std::string path = dir_ + "/" + name;
        // The unnamed stream closes the file at the end of this statement. That must happen before
        // the script is started, as Linux refuses to run a file still open for writing. `extra`
        // runs after the report is in place, so a report doesn't mean the script has ended.
        std::ofstream(path) << "#!/bin/sh\n"
                            << "out=\"" << dir_ << "/$(basename \"$0\").out\"\n"
                            << "printf '%s %s %s\\n' \"$#\" \"$ZELKO_LAUNCH_PROBE\" \"$(basename \"$0\")\" >\"$out.tmp\"\n"
                            << "mv \"$out.tmp\" \"$out\"\n"
                            << extra;
        ::chmod(path.c_str(), 0755);
    }

    // Polls for the file because a started program is no child of this process and can't be waited
    // for. The rename means that a report, once visible, is complete; nullopt means that none came
    // in time.
    std::optional<std::string> waitForReport(const std::string& name, int ms = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        const std::string path = dir_ + "/" + name + ".out";
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(path);
            std::string line;
            if (in && std::getline(in, line)) return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    std::string dir_;
    std::string oldPath_;
};

bool hasNoChildren()
{
    int status = 0;
    // With WNOHANG, waitpid gives 0 for a child still running and its pid for one that has ended.
    // Only -1 with ECHILD means there are no children at all.
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

TEST_F(Launcher, StartsByBareNameWithoutArgumentsAndTheCallersEnvironment)
{
    struct Case {
        const char* commandLine;
        const char* file;
    };
    // The last row loses its outer blanks, then its quotes, then ".exe": `  "Quorrin.exe" ` starts
    // Quorrin.
    const Case cases[] = {
        {"Brenvik", "Brenvik"},
        {"Brenvik.exe", "Brenvik"},
        {"x.exe", "x"},
        {"NimbrelXP版.exe", "NimbrelXP版"},
        {"  \"Quorrin.exe\" ", "Quorrin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        writeScript(c.file);
        // Brenvik comes up twice, so the first row's report has to go or the second row could pass
        // on it.
        fs::remove(dir_ + "/" + c.file + ".out");
        EXPECT_TRUE(runProgram(c.commandLine));
        EXPECT_EQ(waitForReport(c.file), std::optional<std::string>(std::string("0 from-caller ") + c.file));
    }
}

TEST_F(Launcher, ANameFoundAsGivenWinsOverTheOneWithoutExe)
{
    // Both files exist, so only the order of the lookup decides which one runs.
    writeScript("tool.exe");
    writeScript("tool");
    EXPECT_TRUE(runProgram("tool.exe"));
    EXPECT_EQ(waitForReport("tool.exe"), std::optional<std::string>("0 from-caller tool.exe"));
    EXPECT_FALSE(fs::exists(dir_ + "/tool.out"));
}

TEST_F(Launcher, MissingOrNotExecutableIsSilent)
{
    // The script lacks the execute bit. Should anything hand it to a shell all the same, the file
    // `ran` would give that away.
    std::ofstream(dir_ + "/plain") << "#!/bin/sh\ntouch " << dir_ << "/ran\n";
    ::chmod((dir_ + "/plain").c_str(), 0644);
    // Folders normally carry execute bits too, so a check of those bits alone would accept this
    // one.
    fs::create_directory(dir_ + "/folder.exe");
    // "plain.exe" reaches the same unusable file by way of the name without ".exe"; the last two
    // lines name nothing once blanks are dropped.
    for (const char* line : {"zelko-no-such-program.exe", "plain", "plain.exe", "folder.exe", "", "   "}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(runProgram(line));
    }
    EXPECT_FALSE(fs::exists(dir_ + "/ran"));
    EXPECT_TRUE(hasNoChildren());
}

TEST_F(Launcher, TheCommandLineNamesOneFileAndNeverReachesAShell)
{
    const std::string pwned = dir_ + "/pwned";
    // Each line would create `pwned` if a shell read it. The first starts with `sh`, a program
    // that does exist, so a false result also shows that the line isn't split at blanks.
    for (const std::string& line : {"sh -c 'touch " + pwned + "'", "true; touch " + pwned, "$(touch " + pwned + ")",
                                   "`touch " + pwned + "`"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(runProgram(line));
    }
    EXPECT_FALSE(fs::exists(pwned));

    // Such characters may still be part of a real file's name.
    writeScript("odd name; $x");
    EXPECT_TRUE(runProgram("odd name; $x"));
    EXPECT_EQ(waitForReport("odd name; $x"), std::optional<std::string>("0 from-caller odd name; $x"));
}

TEST_F(Launcher, AnArgumentListReachesTheProgramWordForWord)
{
    // Each argument on a line of its own, as the program received it.
    const std::string args = dir_ + "/player.args.out";
    // The list goes to player.args.out, the name waitForReport("player.args") looks for, and is
    // renamed into place like the report itself.
    writeScript("player", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >'" + args + ".tmp'; mv '" + args +
                              ".tmp' '" + args + "'\n");
    const std::string pwned = dir_ + "/pwned";
    // The first word names the program and the other five are its arguments, hence the 5 in the
    // report. A shell would expand "*" and run the touch commands; the empty word must survive as
    // well.
    const std::vector<std::string> arguments{"player", "a b", "$(touch " + pwned + ")", "; touch " + pwned, "", "*"};
    ASSERT_TRUE(runArguments(arguments));
    ASSERT_EQ(waitForReport("player"), std::optional<std::string>("5 from-caller player"));
    // The script writes this list after its report, so seeing the report isn't enough and the list
    // needs a wait of its own.
    ASSERT_TRUE(waitForReport("player.args").has_value());
    std::ifstream in(args);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "[a b]\n[$(touch " + pwned + ")]\n[; touch " + pwned + "]\n[]\n[*]\n");
    EXPECT_FALSE(fs::exists(pwned));
    EXPECT_FALSE(runArguments({"zelko-no-such-program"}));
    // An empty list has no first word to name a program, so nothing can be started.
    EXPECT_FALSE(runArguments({}));
    EXPECT_TRUE(hasNoChildren());
}

TEST_F(Launcher, ChildrenAreNeverLeftAsZombies)
{
    writeScript("quick");
    // The sleep follows the report, so this script is normally still running when the children are
    // checked, while the quick one has had time to end.
    writeScript("slow", "sleep 1\n");
    ASSERT_TRUE(runProgram("quick"));
    ASSERT_TRUE(runProgram("slow"));
    ASSERT_TRUE(waitForReport("quick").has_value());
    ASSERT_TRUE(waitForReport("slow").has_value());
    // Both were adopted away from us: nothing to reap, whether still running or done.
    EXPECT_TRUE(hasNoChildren());
}

TEST_F(Launcher, TheSystemVolumeProgramMapsToTheDesktopsVolumeControl)
{
    // Placed first on PATH, this script is started in place of any real volume control on the
    // machine.
    writeScript("pavucontrol");
    EXPECT_EQ(resolveProgram("Sndvol32.exe").path, dir_ + "/pavucontrol");
    EXPECT_TRUE(runProgram("Sndvol32.exe"));
    EXPECT_EQ(waitForReport("pavucontrol"), std::optional<std::string>("0 from-caller pavucontrol"));
}

TEST_F(Launcher, TheProgramsOwnFolderComesBeforePath)
{
    // The link leads to the running test program itself, whatever the current folder is.
    const std::string own = fs::read_symlink("/proc/self/exe").parent_path().string();
    // The process id keeps parallel runs from touching each other's file in the shared program
    // folder.
    const std::string name = "zelko-launch-probe-" + std::to_string(::getpid());
    writeScript(name);
    // The same script now lies in both places, so the resolved path alone tells which was
    // preferred. copy_file carries the execute bit over.
    fs::copy_file(dir_ + "/" + name, own + "/" + name);
    EXPECT_EQ(resolveProgram(name + ".exe").path, own + "/" + name);
    fs::remove(own + "/" + name);
}

// Descriptors the caller holds open, inheritable or not, stay with it, on
// kernels with close_range and on those without.
TEST_F(Launcher, TheCallersDescriptorsStayWithTheCaller)
{
    const int inheritable = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(inheritable, 0);
    // A descriptor made by dup2 has no close-on-exec flag, so 77 would pass into a started program
    // unless the launcher prevents it. The fixed number makes it easy to find in the list.
    ASSERT_EQ(::dup2(inheritable, 77), 77);
    ::close(inheritable);
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "no close_range" : "close_range");
        const std::string name = missing ? "fds-old-kernel" : "fds";
        const std::string list = dir_ + "/" + name + ".fds";
        // $$ is the script's own shell, so the list holds the descriptors that the started program
        // really has, as in /proc/123/fd/0 /proc/123/fd/1.
        writeScript(name, "echo /proc/$$/fd/* >\"" + list + ".tmp\"; mv \"" + list + ".tmp\" \"" + list + "\"\n");
        closeRangeMissing = missing;
        // The switch is on only for the start, and the result is kept so that it is off again
        // before ASSERT_TRUE can leave the test.
        const bool started = runProgram(name);
        closeRangeMissing = false;
        ASSERT_TRUE(started);
        std::string open;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Each round opens the file anew; reading fails while it is missing or blank, and the
        // deadline ends the wait.
        while (!std::getline(std::ifstream(list) >> std::ws, open) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Standard error must be listed. Otherwise an empty or broken list would pass the check
        // for 77 without proving anything.
        EXPECT_NE(open.find("/fd/2"), std::string::npos) << open;
        EXPECT_EQ(open.find("/fd/77"), std::string::npos) << "the caller's descriptor 77 leaked: " << open;
    }
    ::close(77);
}

// A name with a folder in it is absolute or in the program's own folder; the
// folder the program was started from is never searched.
TEST_F(Launcher, ANameWithAFolderIsNeverLookedUpInTheCurrentFolder)
{
    const std::string own = fs::read_symlink("/proc/self/exe").parent_path().string();
    const std::string sub = "zelko-launch-sub-" + std::to_string(::getpid());
    fs::create_directories(dir_ + "/" + sub);
    writeScript(sub + "/tool");
    // From here the relative names do lead to a real script, so an empty result shows that the
    // current folder was passed over and not merely that the file was missing.
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    struct Case {
        std::string name;
        std::string path;
    };
    const Case cases[] = {
        {sub + "/tool", ""},
        {"./" + sub + "/tool", ""},
        {dir_ + "/" + sub + "/tool", dir_ + "/" + sub + "/tool"},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveProgram(c.name).path, c.path) << c.name;
    // The relative name that gave nothing above must now resolve, since the same script lies below
    // the program's own folder.
    fs::create_directories(own + "/" + sub);
    fs::copy_file(dir_ + "/" + sub + "/tool", own + "/" + sub + "/tool");
    EXPECT_EQ(resolveProgram(sub + "/tool").path, own + "/" + sub + "/tool") << "in the program's own folder";
    fs::remove_all(own + "/" + sub);
    // Steps out of the temporary folder before TearDown removes it, so later tests don't run from
    // a deleted folder.
    ASSERT_EQ(::chdir("/"), 0);
}

}  // namespace
}  // namespace platform
