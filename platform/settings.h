// The suite's settings file, $XDG_CONFIG_HOME/zelko/settings.ini (by default
// ~/.config/zelko/settings.ini): `[section]` headers and `key=value` lines;
// ';' and '#' start comment lines. Section and key names compare without
// regard to case; values are trimmed, and one pair of surrounding double
// quotes is removed. A missing or unreadable file has no settings.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// "" when neither XDG_CONFIG_HOME nor a home folder is known.
std::string settingsPath();

// The `key=value` lines of every `[section]` of that name, in file order.
std::vector<std::pair<std::string, std::string>> settingsSection(std::string_view section);

// The last value given for `key` in `[section]`; "" when there is none.
std::string setting(std::string_view section, std::string_view key);
// The same with its quotes kept, for values that quote parts of themselves.
std::string settingAsWritten(std::string_view section, std::string_view key);

}  // namespace platform
