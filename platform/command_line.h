// What a program's command line asks for. `--new-instance` starts an
// instance of its own beside a running one; every other argument (and every
// one after `--`) names a file, made absolute against the folder the program
// was started in, since the instance that opens it may run elsewhere.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct CommandLine {
    bool newInstance = false;
    std::vector<std::string> files;
};

// `arguments[0]` is the program itself.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

}  // namespace platform
