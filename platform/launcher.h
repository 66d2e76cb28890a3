// Starting another program by its command line, as the programs' companions
// are started: by bare file name, detached, not waited for.
//
// The whole command line names one program file; it is never split into
// arguments and never handed to a shell, so spaces, quotes and shell
// characters in it can only name a file. A bare name is looked up in the
// running program's own folder, then on PATH; a name with a folder in it is
// absolute or within the program's own folder, never the current one; a
// trailing ".exe" is dropped when the name is not found as given. The system volume program maps to the
// desktop's volume control.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when a program was found and started. The child runs in a session of
// its own with the caller's environment; it is never a zombie of the caller.
bool runProgram(std::string_view commandLine);

// Starts `arguments[0]` (a path, or a bare name looked up as above) with the
// rest as its arguments, each passed as it is: the same start, for commands
// that come as an argument list.
bool runArguments(const std::vector<std::string>& arguments);

// The file a command line resolves to, with any fixed arguments the mapping
// adds (the volume control's page, say); empty `path` when nothing is found.
struct ResolvedProgram {
    std::string path;
    std::string argument;  // empty: none
};
ResolvedProgram resolveProgram(std::string_view commandLine);

// What starts programs. Tests put a recording double in its place.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual bool run(std::string_view commandLine) = 0;
    virtual bool runArguments(const std::vector<std::string>& arguments) = 0;
};

// Null restores the system's launcher.
void setProgramLauncher(std::unique_ptr<ProgramLauncher> launcher);

}  // namespace platform
