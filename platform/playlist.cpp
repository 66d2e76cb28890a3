/*
 * Decides what a response or file holds and turns playlist bodies into entries. classifyContent
 * weighs markers in the first bytes, then the declared type, then, for vaguely labelled text, the
 * name's suffix and the opening characters. Once the whole body is there, refineWithBody can still
 * turn an M3U list into a live stream's list, and parsePlaylist converts the body to UTF-8 before
 * handing it to the parser for its kind. The functions keep no state between calls, and malformed
 * lines or elements are skipped rather than reported.
 */
#include "platform/playlist.h"

#include <cstdint>
#include <map>

#include "platform/legacy_text.h"
#include "platform/text.h"

namespace platform::radio {

namespace {

struct TypeName {
    std::string_view type;
    ContentKind kind;
};

// Declared types that name a list; anything else is decided by the content.
constexpr TypeName kListTypes[] = {
    {"audio/x-scpls", ContentKind::Pls},         {"audio/scpls", ContentKind::Pls},
    {"application/pls+xml", ContentKind::Pls},   {"application/pls", ContentKind::Pls},
    {"audio/x-mpegurl", ContentKind::M3u},       {"audio/mpegurl", ContentKind::M3u},
    {"application/x-mpegurl", ContentKind::M3u}, {"application/vnd.apple.mpegurl", ContentKind::M3u},
    {"application/mpegurl", ContentKind::M3u},   {"application/xspf+xml", ContentKind::Xspf},
};

// `prefix` must be given in lower case, because only `s` is lowered before the comparison.
bool startsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && lowerAscii(s.substr(0, prefix.size())) == prefix;
}

// The body without a byte-order mark and leading blanks.
std::string_view opening(std::string_view body)
{
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string_view() : body.substr(first);
}

bool hasLiveStreamTags(std::string_view body)
{
    return body.find("#EXT-X-TARGETDURATION") != std::string_view::npos ||
           body.find("#EXT-X-STREAM-INF") != std::string_view::npos ||
           body.find("#EXT-X-MEDIA-SEQUENCE") != std::string_view::npos;
}

// Printable text throughout: no NUL and few other control bytes.
bool looksLikeText(std::string_view head)
{
    if (head.empty()) return false;
    std::size_t controls = 0;
    for (char c : head) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0) return false;
        if (b < 0x20 && c != '\n' && c != '\r' && c != '\t') ++controls;
    }
    // Control bytes must stay under one in fifty: 100 bytes may hold one but not two, and a head
    // of 50 bytes or fewer may hold none. Bytes from 0x80 up are not counted, so text in older
    // 8-bit encodings still passes.
    return controls * 50 < head.size();
}

bool startsWithAddress(std::string_view s)
{
    return startsWithNoCase(s, "http://") || startsWithNoCase(s, "https://") || startsWithNoCase(s, "file:") ||
           startsWithNoCase(s, "icy://") || startsWithNoCase(s, "/");
}

// Audio here means that no marker was found, not that sound was recognised; classifyContent then
// goes on to the declared type.
ContentKind byMarkers(std::string_view head)
{
    const std::string_view s = opening(head);
    if (startsWithNoCase(s, "[playlist]")) return ContentKind::Pls;
    if (s.substr(0, 7) == "#EXTM3U") return hasLiveStreamTags(s) ? ContentKind::Hls : ContentKind::M3u;
    const std::string lower = lowerAscii(s.substr(0, 1024));
    // An XML declaration alone settles nothing, so the root element is looked for in the first
    // 1024 bytes. XML with neither tag falls through to the end as unmarked.
    if (startsWithNoCase(s, "<?xml") || startsWithNoCase(s, "<playlist")) {
        if (lower.find("<playlist") != std::string::npos) return ContentKind::Xspf;
        if (lower.find("<html") != std::string::npos) return ContentKind::Text;
    }
    if (startsWithNoCase(s, "<!doctype html") || startsWithNoCase(s, "<html") || startsWithNoCase(s, "<head") ||
        startsWithNoCase(s, "<body"))
        return ContentKind::Text;
    return ContentKind::Audio;
}

std::string suffixOf(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // A dot that comes before a later slash belongs to a folder: "v1.2/list" has no suffix, while
    // "v1.2/list.M3U" gives "m3u".
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return {};
    return lowerAscii(name.substr(dot + 1));
}

// Expects the type in lower case and without parameters, as classifyContent prepares it. Audio
// again means undecided.
ContentKind byDeclaredType(std::string_view type)
{
    for (const TypeName& t : kListTypes)
        if (type == t.type) return t.kind;
    if (type == "text/html" || type == "application/xhtml+xml") return ContentKind::Text;
    return ContentKind::Audio;
}

// Plain text with no marker: a list of addresses, a list named by its
// suffix, or some other text.
ContentKind plainText(std::string_view head, std::string_view name)
{
    const std::string suffix = suffixOf(name);
    if (suffix == "pls") return ContentKind::Pls;
    if (suffix == "m3u" || suffix == "m3u8") return ContentKind::M3u;
    if (suffix == "xspf") return ContentKind::Xspf;
    return startsWithAddress(opening(head)) ? ContentKind::M3u : ContentKind::Text;
}

// --- The three list forms ------------------------------------------------------

template <typename Visit>
void forEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!visit(line)) return;
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

std::vector<PlaylistEntry> parseM3u(std::string_view text)
{
    std::vector<PlaylistEntry> entries;
    std::string title;
    forEachLine(text, [&](std::string_view raw) {
        const std::string line = trim(raw);
        if (line.empty()) return true;
        if (line.front() == '#') {
            // #EXTINF:<seconds>[ attributes],<title>
            if (line.rfind("#EXTINF:", 0) == 0 && line.find(',') != std::string::npos)
                title = trim(line.substr(line.find(',') + 1));
            // A title waits for the next address, so blank lines and other "#" lines may stand
            // between the two. It is cleared once used, so that an address without its own title
            // does not inherit the previous one.
            return true;
        }
        entries.push_back({line, title});
        title.clear();
        return entries.size() < kMaxPlaylistEntries;
    });
    return entries;
}

// "File3" -> 3; -1 when the key is not `prefix` and a number.
std::int64_t numberedKey(std::string_view key, std::string_view prefix)
{
    // At most nine digits are accepted, which keeps the value at or below 999999999. A bare "File"
    // gives -1, and "File01" counts as the same number as "File1".
    if (!startsWithNoCase(key, prefix) || key.size() == prefix.size() || key.size() > prefix.size() + 9) return -1;
    std::int64_t n = 0;
    for (char c : key.substr(prefix.size())) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Files and titles are collected by number first, because their lines may come in any order. The
// result follows the numbers, not the lines: File2 written above File1 still comes second. Gaps in
// the numbering do no harm, and a title with no matching file is dropped.
std::vector<PlaylistEntry> parsePls(std::string_view text)
{
    std::map<std::int64_t, PlaylistEntry> byNumber;
    std::map<std::int64_t, std::string> titles;
    forEachLine(text, [&](std::string_view line) {
        // Only the first "=" separates, so an address keeps those in its query. Lines without one,
        // such as the "[playlist]" header, are passed over.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return true;
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (const auto n = numberedKey(key, "file");
            n >= 0 && !value.empty() && (byNumber.count(n) || byNumber.size() < kMaxPlaylistEntries))
            byNumber[n].location = value;
        else if (const auto t = numberedKey(key, "title"); t >= 0 && titles.size() < kMaxPlaylistEntries)
            titles[t] = value;
        return true;
    });
    std::vector<PlaylistEntry> entries;
    for (auto& [n, entry] : byNumber) {
        if (auto t = titles.find(n); t != titles.end()) entry.title = t->second;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void appendUtf8(std::string& out, std::uint32_t cp)
{
    // Zero, surrogates and values above 0x10FFFF write nothing, so a numeric reference cannot put
    // a NUL or an invalid sequence into the text.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, 0x4E2D becomes E4 B8 AD: its top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// "&#x4E2D;" and the five named ones; anything else stays as written.
std::size_t appendEntity(std::string_view s, std::string& out)
{
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [name, c] : kNamed)
        if (s.substr(0, name.size()) == name) {
            out += c;
            return name.size();
        }
    const std::size_t semi = s.find(';');
    // The limit on `semi` leaves room for nine decimal or eight hex digits, so `cp` cannot
    // overflow 32 bits. In "&#x4E2D;" the semicolon is at 7, the digits are "4E2D" and 8 bytes are
    // used.
    if (s.substr(0, 2) == "&#" && semi != std::string_view::npos && semi > 2 && semi < 12) {
        const bool hex = s[2] == 'x' || s[2] == 'X';
        std::uint32_t cp = 0;
        // At least one digit is required: "&#;" and "&#x;" stay as written.
        bool ok = semi > (hex ? 3u : 2u);
        for (char c : s.substr(hex ? 3 : 2, semi - (hex ? 3 : 2))) {
            const int d = c >= '0' && c <= '9'                            ? c - '0'
                          : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                          : -1;
            if (d < 0)
                ok = false;
            else
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        }
        if (ok) {
            appendUtf8(out, cp);
            return semi + 1;
        }
    }
    // Only the "&" is used up here; the caller copies the characters after it one by one.
    out += '&';
    return 1;
}

std::string xmlText(std::string_view raw)
{
    // A CDATA section that spans the whole text is taken literally, with no entities decoded. The
    // minimum of 12 is the 9 bytes of the opening plus the 3 of the closing, so the two cannot
    // overlap.
    if (raw.substr(0, 9) == "<![CDATA[" && raw.size() >= 12 && raw.substr(raw.size() - 3) == "]]>")
        return trim(raw.substr(9, raw.size() - 12));
    std::string out;
    // Decoded output is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] == '&')
            i += appendEntity(raw.substr(i), out);
        else
            out += raw[i++];
    }
    return trim(out);
}

// The text of the first <tag>...</tag> inside `element`, or "".
std::string childText(std::string_view element, std::string_view tag)
{
    const std::string open = "<" + std::string(tag) + ">", close = "</" + std::string(tag) + ">";
    const std::size_t start = element.find(open);
    if (start == std::string_view::npos) return {};
    const std::size_t from = start + open.size();
    const std::size_t end = element.find(close, from);
    return end == std::string_view::npos ? std::string() : xmlText(element.substr(from, end - from));
}

// Scans for track elements by text search rather than with an XML parser. Tracks without a
// location are left out, and the others keep the order of the document.
std::vector<PlaylistEntry> parseXspf(std::string_view text)
{
    std::vector<PlaylistEntry> entries;
    for (std::size_t at = text.find("<track"); at != std::string_view::npos && entries.size() < kMaxPlaylistEntries;
         at = text.find("<track", at)) {
        // "<trackList>" is the list, not a track.
        if (text.substr(at, 10) == "<trackList") {
            at += 10;
            continue;
        }
        const std::size_t end = text.find("</track>", at);
        const std::string_view track =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // Moves past the 8 bytes of "</track>". A track that is never closed takes the rest of the
        // text, and the search then ends.
        at = end == std::string_view::npos ? text.size() : end + 8;
        if (std::string location = childText(track, "location"); !location.empty())
            entries.push_back({std::move(location), childText(track, "title")});
    }
    return entries;
}

}  // namespace

ContentKind classifyContent(std::string_view contentType, std::string_view head, std::string_view name)
{
    // Drops parameters, so "Audio/X-Scpls; charset=utf-8" is looked up as "audio/x-scpls".
    const std::string type = lowerAscii(trim(contentType.substr(0, contentType.find(';'))));
    // Markers win over the declared type: servers label lists as they please.
    if (const ContentKind marked = byMarkers(head); marked != ContentKind::Audio) return marked;
    if (const ContentKind declared = byDeclaredType(type); declared != ContentKind::Audio) return declared;
    // Only a missing or generic type lets the text test and the suffix decide. With a specific one
    // such as "audio/mpeg", an unmarked body stays Audio whatever its name.
    const bool vague = type.empty() || type == "text/plain" || type == "application/octet-stream" ||
                       type == "text/uri-list" || type.rfind("text/", 0) == 0;
    if (vague && looksLikeText(head)) return plainText(head, name);
    return ContentKind::Audio;
}

bool isPlaylist(ContentKind kind)
{
    return kind == ContentKind::Pls || kind == ContentKind::M3u || kind == ContentKind::Xspf;
}

ContentKind refineWithBody(ContentKind kind, std::string_view body)
{
    // Needed because the head seen by classifyContent may end before the live stream tags, and
    // because a list recognised only by its type or suffix was not checked for them.
    return kind == ContentKind::M3u && hasLiveStreamTags(body) ? ContentKind::Hls : kind;
}

std::vector<PlaylistEntry> parsePlaylist(ContentKind kind, std::string_view body)
{
    // The parsers work on views into this string, so it has to live until they return; the entries
    // own their text.
    const std::string text = utf8FromLegacy(body);
    switch (kind) {
    case ContentKind::Pls: return parsePls(text);
    case ContentKind::M3u: return parseM3u(text);
    case ContentKind::Xspf: return parseXspf(text);
    default: return {};
    }
}

}  // namespace platform::radio
