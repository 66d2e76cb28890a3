// The desktop's own choice of application for a kind of file, as its MIME
// defaults give it: `mimeapps.list` in the XDG config folders, then in the
// data folders' `applications/` (a desktop's own `NAME-mimeapps.list` first
// in each), default applications before added associations, and last the
// installed entries' `mimeinfo.cache`. Associations a more important list
// removes are not offered.
//
// An application is its desktop entry; what starts it is the entry's Exec
// line turned into an argument list (its quoting undone, its field codes
// filled in, none of it ever given to a shell).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DesktopApplication {
    std::string id;                      // "org.example.Player.desktop"
    std::string entryPath;               // where its entry was found
    std::vector<std::string> arguments;  // to start it with no file
};

// The first installed application for `mimeType` that is not one of
// `excludedIds` and whose program is not named `excludedProgram`; null when
// the desktop has none.
std::optional<DesktopApplication> preferredApplication(std::string_view mimeType,
                                                       const std::vector<std::string>& excludedIds,
                                                       std::string_view excludedProgram);

// An argument list as desktop entries quote one: arguments one space apart,
// double quotes around an argument with spaces or reserved characters, and
// within them `\"`, `\``, `\$` and `\\`. Null when a quote is left open.
std::optional<std::vector<std::string>> splitArguments(std::string_view line);

// What an entry says about itself that Exec's field codes may need.
struct DesktopEntryFields {
    std::string name;  // %c
    std::string icon;  // %i, as "--icon ICON"
    std::string path;  // %k
};

// The Exec line of an entry as the arguments that start it with no file:
// file and address codes drop out, %% is one %, %c %i %k are filled in.
// Null when the line is not of that form (an open quote, an unknown code,
// no program).
std::optional<std::vector<std::string>> execArguments(std::string_view exec, const DesktopEntryFields& entry);

}  // namespace platform
