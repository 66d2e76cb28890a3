// Path forms inside the platform layer: the drive-letter test and the one
// textual normalisation that the drive map and the searches share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

bool isAsciiLetter(char c);

// `X:` at the start: a path in drive form.
bool isDriveForm(std::string_view path);

// Appends the components of `path` to `out` as "/a/b" (the root is ""),
// dropping empty and "." components and resolving ".." textually, which is
// exact where no component may be a link. ".." stops at `floor`.
void appendComponents(std::string_view path, std::string& out, bool backslashSeparates, std::size_t floor = 0);

// The folder of the running program's file, or "" when it cannot be read.
std::string programFolder();

// The user's home folder ($HOME, else the password database's), or "" when
// neither names an absolute folder.
std::string homeFolder();

}  // namespace platform
