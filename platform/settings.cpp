/*
 * Looks settings up by reading the file afresh on each call; nothing is kept between calls, so an
 * edit to the file shows at the next lookup. Every lookup goes through readSection, which gathers
 * the pairs of one section name; a single key is then picked from that list.
 */
#include "platform/settings.h"

#include <fstream>

#include "platform/state_store.h"
#include "platform/text.h"

namespace platform {

std::string settingsPath()
{
    const std::string folder = storeFolderPath(StoreFolder::Config);
    return folder.empty() ? folder : folder + "/settings.ini";
}

namespace {

std::vector<std::pair<std::string, std::string>> readSection(std::string_view section, bool unquote)
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::string path = settingsPath();
    if (path.empty()) return out;
    const std::string wanted = upperAscii(std::string(section));
    std::ifstream in(path);
    std::string raw;
    bool inSection = false;
    while (std::getline(in, raw)) {
        const std::string line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // For "[ab]" the bracket is at 3, so the name is the two characters from 1; a header
            // without ']' gets an empty name.
            inSection =
                upperAscii(trim(std::string_view(line).substr(1, close == std::string::npos ? 0 : close - 1))) ==
                wanted;
            continue;
        }
        if (!inSection) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Split at the first '=', so "a=b=c" gives the key a and the value b=c.
        std::string value = trim(std::string_view(line).substr(eq + 1));
        // The length check leaves a lone quote, which is both first and last, as it is.
        if (unquote && value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        out.emplace_back(trim(std::string_view(line).substr(0, eq)), std::move(value));
    }
    return out;
}

std::string lastValue(std::string_view section, std::string_view key, bool unquote)
{
    const std::string wanted = upperAscii(std::string(key));
    std::string value;
    // No early exit, so that a later line overrides an earlier one.
    for (auto& [k, v] : readSection(section, unquote))
        if (upperAscii(k) == wanted) value = v;
    return value;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> settingsSection(std::string_view section)
{
    return readSection(section, true);
}

std::string setting(std::string_view section, std::string_view key) { return lastValue(section, key, true); }

std::string settingAsWritten(std::string_view section, std::string_view key) { return lastValue(section, key, false); }

}  // namespace platform
