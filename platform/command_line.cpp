#include "platform/command_line.h"

#include <unistd.h>

#include <climits>

namespace platform {

namespace {

std::string currentFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

}  // namespace

CommandLine readCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    const std::string here = currentFolder();
    bool options = true;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--new-instance") {
            line.newInstance = true;
        } else if (!a.empty()) {
            // A folder that cannot be read leaves a relative name as it is: it means nothing better.
            line.files.push_back(a[0] == '/' || here.empty() ? a : here + (here == "/" ? "" : "/") + a);
        }
    }
    return line;
}

}  // namespace platform
