/*
 * Picks the application to start for a MIME type and turns its Exec line into arguments.
 * preferredApplication goes through the ids candidateIds gathers from lists and caches, and
 * returns the first that loadApplication accepts. Lists, caches and entries are all read by
 * readKeyFile into the same KeyFile form. execArguments splits the line before it fills in field
 * codes, so a filled-in name with spaces or quotes stays one argument. Nothing is kept between
 * calls: environment and files are read anew each time.
 */
#include "platform/desktop_apps.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// A file of exactly this size is still read; a larger one counts as absent.
constexpr std::uintmax_t kMaxKeyFileBytes = 1024 * 1024;

// --- Key files: desktop entries and MIME lists ---------------------------------

using Group = std::vector<std::pair<std::string, std::string>>;

// Groups and entries stay in file order with duplicates kept, so value() alone decides which one
// counts.
struct KeyFile {
    std::vector<std::pair<std::string, Group>> groups;

    // The last value of `key` in the first group of that name; "" when none.
    std::string value(std::string_view group, std::string_view key) const
    {
        // The first group of that name settles it, even when it lacks the key. With [A] x=1, x=2
        // and a later [A] x=3, the value of x is "2".
        for (const auto& [name, entries] : groups) {
            if (name != group) continue;
            std::string found;
            for (const auto& [k, v] : entries)
                if (k == key) found = v;
            return found;
        }
        return {};
    }
};

// Lenient by design of its loop: lines without '=' and entries before the first group are dropped,
// never an error. Values are trimmed but keep their escapes, which loadApplication undoes field by
// field.
KeyFile parseKeyFile(const std::string& text)
{
    KeyFile file;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // A match takes at least two characters, so size() - 2 cannot wrap; "[]" opens a group
        // with an empty name.
        if (line.front() == '[' && line.back() == ']') {
            file.groups.emplace_back(line.substr(1, line.size() - 2), Group{});
            continue;
        }
        // Only the first '=' splits, so "Exec=app --x=1" gives the value "app --x=1".
        const auto eq = line.find('=');
        if (eq == std::string::npos || file.groups.empty()) continue;
        file.groups.back().second.emplace_back(trim(std::string_view(line).substr(0, eq)),
                                               trim(std::string_view(line).substr(eq + 1)));
    }
    return file;
}

// Only small regular files: a pipe or a device in a list's place must not hang the caller.
std::optional<KeyFile> readKeyFile(const fs::path& path)
{
    std::error_code ec;
    // file_size returns the largest uintmax_t on failure, so a file that vanishes after the first
    // test is refused here as well.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxKeyFileBytes || ec) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file sets the fail bit on `bytes`, not on `in`, and so parses to no groups. A file
    // that cannot be opened leaves `in` failed and gives null.
    if (!in) return std::nullopt;
    return parseKeyFile(bytes.str());
}

// A string value's escapes (\s \n \t \r \\); any other stays for Exec's own quoting.
std::string unescapeValue(std::string_view v)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (v[i] != '\\' || i + 1 >= v.size()) {
            out += v[i];
            continue;
        }
        switch (v[i + 1]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // Both characters stay, so that splitArguments still sees `\"` or `\$`. A backslash inside
        // a quoted Exec argument is thus written as four: two are left here, one after
        // splitArguments.
        default: out += v[i]; out += v[i + 1];
        }
        ++i;
    }
    return out;
}

// Empty pieces are dropped: "a;;b;" gives "a" and "b". Callers may therefore look at the first
// character of a piece without a length test.
std::vector<std::string> splitList(std::string_view value, char separator)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= value.size()) {
        // With no separator left, find gives npos and min turns it into the end; start then passes
        // size() and the loop stops.
        const std::size_t end = std::min(value.find(separator, start), value.size());
        if (end > start) out.emplace_back(value.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// --- Folders ----------------------------------------------------------------------

std::string userFolder(const char* variable, const char* underHome)
{
    const char* set = std::getenv(variable);
    // An empty or relative value counts as unset.
    if (set != nullptr && set[0] == '/') return set;
    const std::string home = homeFolder();
    // Without a home the result is empty, not a path under the root; callers skip it.
    return home.empty() ? home : home + underHome;
}

std::vector<std::string> systemFolders(const char* variable, const char* fallback)
{
    const char* set = std::getenv(variable);
    std::vector<std::string> out;
    // The fallback stands in for an unset or empty variable only. One that holds nothing but
    // relative folders gives an empty list.
    for (std::string& f : splitList(set != nullptr && set[0] != '\0' ? set : fallback, ':'))
        if (f[0] == '/') out.push_back(std::move(f));
    return out;
}

// The user's own folder comes first, which lets findEntry prefer a user's copy of an entry to the
// system's.
std::vector<std::string> applicationFolders()
{
    std::vector<std::string> out;
    if (std::string home = userFolder("XDG_DATA_HOME", "/.local/share"); !home.empty())
        out.push_back(home + "/applications");
    for (const std::string& f : systemFolders("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        out.push_back(f + "/applications");
    return out;
}

// The MIME lists, most important first.
std::vector<fs::path> mimeListFiles()
{
    std::vector<std::string> folders;
    if (std::string home = userFolder("XDG_CONFIG_HOME", "/.config"); !home.empty()) folders.push_back(home);
    for (std::string& f : systemFolders("XDG_CONFIG_DIRS", "/etc/xdg")) folders.push_back(std::move(f));
    for (std::string& f : applicationFolders()) folders.push_back(std::move(f));
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const std::vector<std::string> desktops = splitList(desktop != nullptr ? desktop : "", ':');
    std::vector<fs::path> files;
    // For the desktops "A:B" each folder gives a-mimeapps.list, b-mimeapps.list, then
    // mimeapps.list. The folder outranks the desktop name: a plain list in an earlier folder comes
    // before a desktop's list in a later one.
    for (const std::string& folder : folders) {
        for (const std::string& d : desktops) files.push_back(fs::path(folder) / (lowerAscii(d) + "-mimeapps.list"));
        files.push_back(fs::path(folder) / "mimeapps.list");
    }
    return files;
}

// --- Entries ----------------------------------------------------------------------

bool isEntryId(std::string_view id)
{
    // The length test must come first: it keeps size() - 8 from wrapping, and it refuses a bare
    // ".desktop".
    return id.size() > 8 && id.substr(id.size() - 8) == ".desktop" && id.find('/') == std::string_view::npos &&
           id.front() != '.';
}

// An entry in `folder` under its id, or under a sub-folder its id's dashes
// stand for ("kde-player.desktop" as kde/player.desktop).
std::optional<fs::path> findEntryIn(const fs::path& folder, std::string_view id)
{
    std::error_code ec;
    if (fs::is_regular_file(folder / id, ec)) return folder / id;
    // Shorter folder names are tried first. For "a-b-c.desktop" the order is a-b-c.desktop itself,
    // a/b-c.desktop, a/b/c.desktop, a-b/c.desktop. Each level of recursion gets a shorter id, so
    // it ends.
    for (std::size_t dash = id.find('-'); dash != std::string_view::npos; dash = id.find('-', dash + 1)) {
        const fs::path sub = folder / id.substr(0, dash);
        if (fs::is_directory(sub, ec))
            if (auto found = findEntryIn(sub, id.substr(dash + 1))) return found;
    }
    return std::nullopt;
}

// The first folder with the entry wins for good. If that entry is then refused, say for
// Hidden=true, no later folder is asked, so a user's copy can hide a system entry.
std::optional<fs::path> findEntry(std::string_view id)
{
    for (const std::string& folder : applicationFolders())
        if (auto found = findEntryIn(folder, id)) return found;
    return std::nullopt;
}

std::string baseName(const std::string& path) { return fs::path(path).filename().string(); }

// The application `id` stands for, when it is installed and can be started
// as it is: an entry of an application with a program that is there.
std::optional<DesktopApplication> loadApplication(const std::string& id, std::string_view excludedProgram)
{
    if (!isEntryId(id)) return std::nullopt;
    const auto path = findEntry(id);
    const auto file = path ? readKeyFile(*path) : std::nullopt;
    if (!file) return std::nullopt;
    // A missing key reads as "": an entry without Type is refused, one without Hidden or Terminal
    // passes.
    const auto field = [&](const char* key) { return unescapeValue(file->value("Desktop Entry", key)); };
    // A terminal program would run with no window to show it.
    if (field("Type") != "Application" || field("Hidden") == "true" || field("Terminal") == "true") return std::nullopt;
    if (const std::string tryExec = field("TryExec"); !tryExec.empty() && resolveProgram(tryExec).path.empty())
        return std::nullopt;
    auto arguments = execArguments(field("Exec"), {field("Name"), field("Icon"), path->string()});
    if (!arguments) return std::nullopt;
    // execArguments never returns an empty list or an empty first argument, so index 0 exists. The
    // resolved path serves only these checks; the result keeps the program as Exec wrote it.
    const std::string program = resolveProgram((*arguments)[0]).path;
    if (program.empty() || baseName(program) == excludedProgram) return std::nullopt;
    return DesktopApplication{id, path->string(), std::move(*arguments)};
}

// Filters against `removed` only; an id already in `out` is added again, and its first place
// decides its rank.
void appendIds(std::vector<std::string>& out, const std::string& value, const std::vector<std::string>& removed)
{
    for (std::string& id : splitList(value, ';'))
        if (std::find(removed.begin(), removed.end(), id) == removed.end()) out.push_back(std::move(id));
}

// Every id the lists and caches offer for `mimeType`, best first.
std::vector<std::string> candidateIds(std::string_view mimeType)
{
    // The lists are kept in memory because they are gone through twice: every list's defaults must
    // come before any list's additions.
    std::vector<KeyFile> lists;
    for (const fs::path& p : mimeListFiles())
        if (auto list = readKeyFile(p)) lists.push_back(std::move(*list));
    std::vector<std::string> ids, removed;
    // Nothing is filtered here: a removed association does not cancel a default.
    for (const KeyFile& list : lists) appendIds(ids, list.value("Default Applications", mimeType), {});
    // What a list removes is gone from its own additions and from every list below it.
    for (const KeyFile& list : lists) {
        for (std::string& id : splitList(list.value("Removed Associations", mimeType), ';')) removed.push_back(id);
        appendIds(ids, list.value("Added Associations", mimeType), removed);
    }
    // `removed` now holds the removals of all lists, so any one of them keeps an id out of the
    // caches' offers.
    for (const std::string& folder : applicationFolders())
        if (auto cache = readKeyFile(fs::path(folder) / "mimeinfo.cache"))
            appendIds(ids, cache->value("MIME Cache", mimeType), removed);
    return ids;
}

// --- Exec field codes ---------------------------------------------------------------

enum class Fill { Nothing, Percent, Name, Icon, Path };

struct FieldCode {
    char code;
    Fill fill;
};

// Files and addresses (none are given), and the deprecated codes, fill in nothing.
constexpr FieldCode kFieldCodes[] = {
    {'f', Fill::Nothing}, {'F', Fill::Nothing}, {'u', Fill::Nothing}, {'U', Fill::Nothing}, {'d', Fill::Nothing},
    {'D', Fill::Nothing}, {'n', Fill::Nothing}, {'N', Fill::Nothing}, {'v', Fill::Nothing}, {'m', Fill::Nothing},
    {'%', Fill::Percent}, {'c', Fill::Name},    {'i', Fill::Icon},    {'k', Fill::Path},
};

// Null marks an unknown code, for which expandArgument gives up the whole line.
const FieldCode* fieldCode(char c)
{
    for (const FieldCode& f : kFieldCodes)
        if (f.code == c) return &f;
    return nullptr;
}

// One argument with its codes filled in, onto `out`; false for an unknown code.
bool expandArgument(const std::string& arg, const DesktopEntryFields& entry, std::vector<std::string>& out)
{
    // A code standing alone that fills in nothing takes its argument with it.
    if (arg.size() == 2 && arg[0] == '%') {
        // "%f" alone adds no argument, and "%i" adds two or none. Alone, "%c", "%k" and "%%" go on
        // to the loop below and give one argument, even if it is empty.
        const FieldCode* f = fieldCode(arg[1]);
        if (f && f->fill == Fill::Nothing) return true;
        if (f && f->fill == Fill::Icon) {
            if (!entry.icon.empty()) out.insert(out.end(), {"--icon", entry.icon});
            return true;
        }
    }
    std::string s;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        if (arg[i] != '%') {
            s += arg[i];
            continue;
        }
        // The increment steps over the code letter, so "%%c" becomes a literal "%c". A '%' at the
        // end has no letter and fails.
        const FieldCode* f = i + 1 < arg.size() ? fieldCode(arg[++i]) : nullptr;
        if (!f) return false;
        // Other codes add nothing inside a longer argument, but the argument stays: "--file=%f"
        // becomes "--file=".
        if (f->fill == Fill::Percent) s += '%';
        if (f->fill == Fill::Name) s += entry.name;
        if (f->fill == Fill::Path) s += entry.path;
    }
    out.push_back(std::move(s));
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> splitArguments(std::string_view line)
{
    std::vector<std::string> out;
    std::string current;
    // inArgument is kept apart from `current` so that `""` still counts as an empty argument.
    bool inArgument = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Backslashes escape only inside quotes, and only before these four characters:
            // `"a\$b"` gives a$b, while `"a\nb"` keeps its backslash.
            const bool escape = c == '\\' && i + 1 < line.size() &&
                                std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos;
            if (escape)
                current += line[++i];
            else if (c == '"')
                quoted = false;
            else
                current += c;
        } else if (c == ' ' || c == '\t') {
            if (inArgument) out.push_back(std::exchange(current, {}));
            inArgument = false;
        } else {
            // Quotes may open in mid-argument without splitting it: `a"b c"d` is the one argument
            // "ab cd".
            inArgument = true;
            if (c == '"')
                quoted = true;
            else
                current += c;
        }
    }
    if (quoted) return std::nullopt;
    if (inArgument) out.push_back(std::move(current));
    return out;
}

std::optional<std::vector<std::string>> execArguments(std::string_view exec, const DesktopEntryFields& entry)
{
    const auto split = splitArguments(exec);
    if (!split || split->empty()) return std::nullopt;
    std::vector<std::string> out;
    for (const std::string& arg : *split)
        if (!expandArgument(arg, entry, out)) return std::nullopt;
    // A line such as "%f" leaves nothing to start once its code has dropped out.
    if (out.empty() || out[0].empty()) return std::nullopt;
    return out;
}

std::optional<DesktopApplication> preferredApplication(std::string_view mimeType,
                                                       const std::vector<std::string>& excludedIds,
                                                       std::string_view excludedProgram)
{
    for (const std::string& id : candidateIds(mimeType)) {
        // Tested before loading, so an excluded id costs no file access.
        if (std::find(excludedIds.begin(), excludedIds.end(), id) != excludedIds.end()) continue;
        if (auto app = loadApplication(id, excludedProgram)) return app;
    }
    return std::nullopt;
}

}  // namespace platform
