#include "platform/launcher.h"

#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text.h"

extern char** environ;

namespace platform {
namespace {

// The desktop's volume controls, best first; the system volume program's
// name maps to the first one installed.
struct VolumeControl {
    const char* program;
    // Empty means no argument: startDetached then leaves it out of argv instead of passing an
    // empty string.
    const char* argument;
};
constexpr std::array kVolumeControls{
    VolumeControl{"pavucontrol", ""},
    VolumeControl{"pavucontrol-qt", ""},
    VolumeControl{"gnome-control-center", "sound"},
    VolumeControl{"mate-volume-control", ""},
    VolumeControl{"kcmshell6", "kcm_pulseaudio"},
    VolumeControl{"kcmshell5", "kcm_pulseaudio"},
};

bool endsWithExe(std::string_view name)
{
    // The size test excludes a bare ".exe", so cutting four characters off always leaves a name.
    return name.size() > 4 && lowerAscii(name.substr(name.size() - 4)) == ".exe";
}

// Blanks go before quotes, so a quoted name with spaces around it is still unwrapped, while blanks
// inside the quotes stay. The result is a view into the caller's text.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // A command line may quote its program name as a whole.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

bool isExecutableFile(const std::string& path)
{
    struct stat st{};
    // A directory usually has its execute bit set too, hence the regular-file test. stat follows
    // links, so a link to a program counts.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's own folder, then PATH. Empty PATH entries would mean the
// current folder, which a launcher should never search by accident.
std::vector<std::string> searchFolders()
{
    std::vector<std::string> folders;
    // An empty folder would turn the candidate into "/name", a file in the root.
    if (auto own = programFolder(); !own.empty()) folders.push_back(std::move(own));
    const char* path = std::getenv("PATH");
    // Only an unset PATH gets the default; one set to nothing adds no folders.
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const auto entry = rest.substr(0, colon);
        // "/a::/b" gives /a and /b.
        if (!entry.empty()) folders.emplace_back(entry);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return folders;
}

std::string findExecutable(std::string_view name)
{
    if (name.empty()) return {};
    // A name with a folder in it: absolute, or in the program's own folder;
    // never in whatever folder the program was started from.
    if (name.find('/') != std::string_view::npos) {
        const std::string own = name[0] == '/' ? std::string() : programFolder();
        if (name[0] != '/' && own.empty()) return {};
        std::string path = name[0] == '/' ? std::string(name) : own + "/" + std::string(name);
        return isExecutableFile(path) ? path : std::string{};
    }
    for (const auto& folder : searchFolders()) {
        std::string candidate = folder + "/" + std::string(name);
        if (isExecutableFile(candidate)) return candidate;
    }
    return {};
}

// Every descriptor from 3 up closes on exec: the caller's sockets (the
// display, the sound server) stay with the caller. A kernel without
// close_range (before 5.9, or 5.11 for this flag) gets each one marked, as
// its own list in /proc names them, or every number below the limit.
// Between fork and exec: async-signal-safe calls only.
void closeOnExecFromThree()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    const int list = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list >= 0) {
        alignas(dirent64) char buffer[4096];
        for (ssize_t n; (n = ::getdents64(list, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                int fd = 0;
                for (const char* c = entry->d_name; *c >= '0' && *c <= '9'; ++c) fd = fd * 10 + (*c - '0');
                if (fd >= 3 && fd != list) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        ::close(list);
        return;
    }
    rlimit limit{};
    const rlim_t top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur : 65536;
    for (rlim_t fd = 3; fd < top; ++fd) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

// Runs in the grandchild between fork and exec: async-signal-safe calls only.
[[noreturn]] void execDetached(const char* path, char* const argv[], int errorPipe)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    closeOnExecFromThree();
    ::execve(path, argv, environ);
    const int err = errno;
    [[maybe_unused]] auto w = ::write(errorPipe, &err, sizeof err);
    ::_exit(127);
}

// Fork twice so that the program is adopted by init and never left a zombie
// of ours; the pipe reports whether exec succeeded.
bool startDetached(const std::string& path, std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) execDetached(path.c_str(), argv.data(), fds[1]);
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t got;
    while ((got = ::read(fds[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(fds[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

class SystemLauncher : public ProgramLauncher {
public:
    bool run(std::string_view commandLine) override
    {
        const ResolvedProgram program = resolveProgram(commandLine);
        if (program.path.empty()) return false;
        std::vector<std::string> arguments{program.path};
        if (!program.argument.empty()) arguments.push_back(program.argument);
        return startDetached(program.path, std::move(arguments));
    }
    bool runArguments(const std::vector<std::string>& arguments) override
    {
        const std::string path = arguments.empty() ? std::string() : findExecutable(arguments[0]);
        return !path.empty() && startDetached(path, arguments);
    }
};

std::unique_ptr<ProgramLauncher>& installed()
{
    static std::unique_ptr<ProgramLauncher> launcher;
    return launcher;
}

}  // namespace

ResolvedProgram resolveProgram(std::string_view commandLine)
{
    const std::string_view name = trimmed(commandLine);
    const std::string key = lowerAscii(name);
    // Only this comparison ignores case; other names are searched for as typed.
    if (key == "sndvol32.exe" || key == "sndvol32") {
        for (const auto& control : kVolumeControls)
            if (auto path = findExecutable(control.program); !path.empty()) return {path, control.argument};
        return {};
    }
    if (auto path = findExecutable(name); !path.empty()) return {path, {}};
    // "notes.exe" is tried whole first, then as "notes".
    if (endsWithExe(name)) return {findExecutable(name.substr(0, name.size() - 4)), {}};
    return {};
}

bool runProgram(std::string_view commandLine)
{
    auto& launcher = installed();
    if (launcher) return launcher->run(commandLine);
    SystemLauncher system;
    return system.run(commandLine);
}

bool runArguments(const std::vector<std::string>& arguments)
{
    auto& launcher = installed();
    if (launcher) return launcher->runArguments(arguments);
    SystemLauncher system;
    return system.runArguments(arguments);
}

void setProgramLauncher(std::unique_ptr<ProgramLauncher> launcher)
{
    installed() = std::move(launcher);
}

}  // namespace platform
