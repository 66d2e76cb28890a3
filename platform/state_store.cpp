/*
 * Keeps records of keyed lines in text files under the user's config or state folder. A save
 * formats the record and hands the bytes to writeFileReplacing; a load reads the file under a size
 * limit, parses it line by line and gives back either the whole record or an empty one. A file
 * that is there but cannot be read or parsed is renamed out of the way if possible. Writer and
 * parser mirror each other: a header line, lines of a key and its values, and a closing line that
 * shows the file is complete.
 */
#include "platform/state_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "zelko-state 1";
constexpr std::string_view kClosing = "end";

// --- Folders ------------------------------------------------------------------

// Makes `path` and any missing folder above it, each private to the user.
bool makeFolders(const std::string& path)
{
    // The search starts at 1 to pass over the leading slash: "/a/b" makes "/a", then "/a/b", where
    // no slash is left and the whole path is taken.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// One path component only, so that a name cannot lead out of the store's folder; a NUL inside
// would cut the path short at c_str().
bool isPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// --- The line form --------------------------------------------------------------

bool isKeyChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// The closing word is refused as a key, since a line holding just that word ends the record for
// the parser.
bool isKey(std::string_view key)
{
    if (key.empty() || key == kClosing) return false;
    for (char c : key)
        if (!isKeyChar(c)) return false;
    return true;
}

// Escapes what would break the line form: a raw newline would split the line in parseState, and a
// bare quote would end the text early. Bytes from 0x80 up pass through unchanged, so UTF-8 stays
// readable.
void appendText(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one value of `line` at `pos` into `out`; an error text, or "".
class LineReader {
public:
    explicit LineReader(std::string_view line) : line_(line) {}

    std::string key(std::string& out)
    {
        while (pos_ < line_.size() && line_[pos_] != ' ') ++pos_;
        out = std::string(line_.substr(0, pos_));
        return isKey(out) ? "" : "not a key";
    }
    bool atEnd() const { return pos_ >= line_.size(); }

    // Call only while atEnd() is false, as the current byte is looked at right away. Exactly one
    // space leads each value: a trailing one fails here, a doubled one in number(), which accepts
    // no space.
    std::string value(std::vector<StateValue>& values)
    {
        if (line_[pos_] != ' ' || pos_ + 1 >= line_.size()) return "stray space";
        ++pos_;
        return line_[pos_] == '"' ? text(values) : number(values);
    }

private:
    std::string number(std::vector<StateValue>& values)
    {
        const char* first = line_.data() + pos_;
        const char* last = line_.data() + line_.size();
        std::int64_t n = 0;
        // from_chars takes a minus sign but no plus, and reports a value beyond 64 bits as an
        // error. The number must also run up to a space or the line's end, so "12x" is refused.
        const auto [end, ec] = std::from_chars(first, last, n);
        if (ec != std::errc() || end == first || (end != last && *end != ' ')) return "not a number";
        pos_ += static_cast<std::size_t>(end - first);
        values.emplace_back(n);
        return {};
    }

    std::string text(std::vector<StateValue>& values)
    {
        std::string out;
        // Starts on the opening quote and steps over it. escape() leaves pos_ on the last byte it
        // used, so the loop's own step moves on to the next one.
        for (++pos_; pos_ < line_.size(); ++pos_) {
            const char c = line_[pos_];
            if (c == '"') {
                ++pos_;
                if (!atEnd() && line_[pos_] != ' ') return "text runs on past its quote";
                values.emplace_back(std::move(out));
                return {};
            }
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) return "control byte in a text";
            if (c != '\\') {
                out += c;
                continue;
            }
            if (const std::string error = escape(out); !error.empty()) return error;
        }
        return "unterminated text";
    }

    std::string escape(std::string& out)
    {
        if (++pos_ >= line_.size()) return "unterminated text";
        switch (line_[pos_]) {
        case '\\': out += '\\'; return {};
        case '"': out += '"'; return {};
        case 'n': out += '\n'; return {};
        case 't': out += '\t'; return {};
        case 'r': out += '\r'; return {};
        case 'x': {
            // Both digits must lie within the line; \x1b gives 1 * 16 + 11 = 27.
            if (pos_ + 2 >= line_.size()) return "bad escape";
            const int hi = hexDigit(line_[pos_ + 1]), lo = hexDigit(line_[pos_ + 2]);
            if (hi < 0 || lo < 0) return "bad escape";
            out += static_cast<char>(hi * 16 + lo);
            pos_ += 2;
            return {};
        }
        default: return "bad escape";
        }
    }

    std::string_view line_;
    std::size_t pos_ = 0;
};

// One letter per value: 'i' asks for a number, any other letter for a text, so "is" fits a line
// such as: k 5 "a".
bool hasShape(const StateLine& line, std::string_view types)
{
    if (line.values.size() != types.size()) return false;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const bool isNumber = std::holds_alternative<std::int64_t>(line.values[i]);
        if (isNumber != (types[i] == 'i')) return false;
    }
    return true;
}

// A key with no shape listed passes with whatever values it has; one listed twice must fit both
// forms.
std::string checkShape(const StateLine& line, std::span<const StateShape> shapes)
{
    for (const StateShape& shape : shapes)
        if (shape.key == line.key && !hasShape(line, shape.types)) return "'" + line.key + "' is not of its form";
    return {};
}

std::string parseLine(std::string_view text, std::span<const StateShape> shapes, StateLine& line)
{
    LineReader reader(text);
    if (std::string error = reader.key(line.key); !error.empty()) return error;
    while (!reader.atEnd())
        if (std::string error = reader.value(line.values); !error.empty()) return error;
    return checkShape(line, shapes);
}

// --- Reading the file -------------------------------------------------------------

struct FileRead {
    std::string bytes;
    std::string error;  // empty: read
    // Set along with the error text, so loadState has to look at this first: a file that is not
    // there is no fault.
    bool missing = false;
};

FileRead readStrictly(const std::string& path, std::size_t maxBytes)
{
    FileRead r;
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the fstat below
    // then turns the pipe away. O_NOFOLLOW makes a link in the last place fail with ELOOP.
    OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
        r.missing = errno == ENOENT || errno == ENOTDIR;
        r.error = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        r.error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        r.error = "not a regular file";
    else if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        r.error = "larger than " + std::to_string(maxBytes) + " bytes";
    if (!r.error.empty()) return r;
    // Sized by the file, one byte more to see it end: a buffer of the
    // largest size allowed is megabytes of pages to fault in at every start.
    // A file that grows while it is read grows the buffer, up to that size.
    r.bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // A 100-byte file gets a buffer of 101, so it fills only if the file grew. The count can
        // reach maxBytes + 1 but not pass it, which is enough to tell that the file is too large.
        if (got == r.bytes.size()) {
            if (got > maxBytes) break;
            r.bytes.resize(std::min(maxBytes + 1, 2 * got));
        }
        const ssize_t n = ::read(fd.get(), r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) r.error = std::strerror(errno);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) r.error = "larger than " + std::to_string(maxBytes) + " bytes";
    // Drops the unused tail, whose zero bytes would make parseState see a file that does not end
    // in a newline.
    r.bytes.resize(got);
    return r;
}

// Moves the bad file out of the way, so that the next save can take its
// name, and says so once.
void setAside(const std::string& path, const std::string& why)
{
    const std::string aside = path + ".broken";
    // An earlier ".broken" file is replaced, so only the latest is kept. A link is itself renamed,
    // not the file it points to.
    const bool moved = ::rename(path.c_str(), aside.c_str()) == 0;
    std::fprintf(stderr, "zelko: %s: %s; %s, starting with defaults\n", path.c_str(), why.c_str(),
                 moved ? ("set aside as " + aside).c_str() : "left where it is");
}

}  // namespace

std::string storeFolderPath(StoreFolder folder)
{
    const bool config = folder == StoreFolder::Config;
    // A relative or empty value is passed over as if the variable were unset.
    if (const char* xdg = std::getenv(config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/zelko";
    const std::string home = homeFolder();
    if (home.empty()) return {};
    return home + (config ? "/.config/zelko" : "/.local/state/zelko");
}

void StateRecord::add(std::string key, std::vector<StateValue> values)
{
    lines_.push_back({std::move(key), std::move(values)});
}

std::vector<const StateLine*> StateRecord::all(std::string_view key) const
{
    std::vector<const StateLine*> out;
    for (const StateLine& line : lines_)
        if (line.key == key) out.push_back(&line);
    return out;
}

std::optional<std::string> StateRecord::text(std::string_view key) const
{
    const auto lines = all(key);
    // The last line of the key decides: if it is not a single text the answer is none, even where
    // an earlier line would fit.
    if (lines.empty() || !hasShape(*lines.back(), "s")) return std::nullopt;
    return std::get<std::string>(lines.back()->values[0]);
}

std::optional<std::int64_t> StateRecord::number(std::string_view key) const
{
    const auto lines = all(key);
    if (lines.empty() || !hasShape(*lines.back(), "i")) return std::nullopt;
    return std::get<std::int64_t>(lines.back()->values[0]);
}

std::string formatState(const StateRecord& record)
{
    std::string out(kHeader);
    out += '\n';
    for (const StateLine& line : record.lines()) {
        // A line whose key the parser would refuse is left out, since one bad line makes
        // parseState reject the whole file.
        if (!isKey(line.key)) continue;
        out += line.key;
        for (const StateValue& value : line.values) {
            out += ' ';
            if (const auto* n = std::get_if<std::int64_t>(&value))
                out += std::to_string(*n);
            else
                appendText(out, std::get<std::string>(value));
        }
        out += '\n';
    }
    out += kClosing;
    out += '\n';
    return out;
}

// All or nothing: the first error drops every line read so far, so a caller never gets half a
// record.
ParsedState parseState(std::string_view bytes, std::span<const StateShape> shapes)
{
    ParsedState parsed;
    if (bytes.empty()) return {{}, "empty"};
    // With a newline as the last byte, the find below always succeeds and its result is never
    // npos.
    if (bytes.back() != '\n') return {{}, "cut short"};
    std::size_t number = 0;
    bool closed = false;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\n', start);
        const std::string_view text = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (closed) return {{}, where + "text after the closing line"};
        if (number == 1) {
            if (text != kHeader) return {{}, "not a zelko state file"};
            continue;
        }
        if (text == kClosing) {
            closed = true;
            continue;
        }
        StateLine line;
        if (std::string error = parseLine(text, shapes, line); !error.empty()) return {{}, where + error};
        parsed.record.add(std::move(line.key), std::move(line.values));
    }
    // A file cut exactly between two lines still ends in a newline; the lack of a closing line
    // gives it away.
    if (!closed) return {{}, "cut short"};
    return parsed;
}

StateRecord loadState(StoreFolder folder, std::string_view name, std::span<const StateShape> shapes,
                      std::size_t maxBytes)
{
    const std::string base = storeFolderPath(folder);
    if (base.empty() || !isPlainName(name)) return {};
    const std::string path = base + "/" + std::string(name);
    FileRead file = readStrictly(path, maxBytes);
    if (file.missing) return {};
    if (!file.error.empty()) {
        setAside(path, file.error);
        return {};
    }
    ParsedState parsed = parseState(file.bytes, shapes);
    if (!parsed.error.empty()) {
        setAside(path, parsed.error);
        return {};
    }
    return std::move(parsed.record);
}

WriteResult saveState(StoreFolder folder, std::string_view name, const StateRecord& record)
{
    const std::string base = storeFolderPath(folder);
    if (base.empty() || !isPlainName(name)) return {WriteError::NoFolder, "no folder for state"};
    // Only a save makes the folders; until they exist, a load finds the file missing and returns
    // an empty record.
    if (!makeFolders(base)) return {WriteError::NoFolder, std::strerror(errno)};
    return writeFileReplacing(base + "/" + std::string(name), formatState(record));
}

}  // namespace platform
