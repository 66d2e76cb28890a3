/*
 * Turns text into Address values, or into an AddressProblem when it cannot. Typed text goes
 * through parseTypedAddress, which tells native paths, full addresses and bare hosts apart;
 * playlist entries go through resolveEntry, which parses a full address or completes the entry
 * from the list's own address. Both meet in parseAbsolute for anything with a scheme and in
 * fileAddress for native paths. These store the path percent-encoded, so filePath and shortName
 * decode it again, while text and target hand it on as stored.
 */
#include "platform/stream_address.h"

#include <cstddef>

#include "platform/text.h"

namespace platform::radio {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The character must have passed isHex. Setting bit 0x20 folds upper case into lower, so 'F' and
// 'f' both give 15.
int hexValue(char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
// Where char is signed, bytes from 0x80 up are negative; without the cast they would pass the
// first test and UTF-8 names would be refused.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// Characters an address carries as they are (RFC 3986 unreserved and reserved).
bool keptInAddress(char c)
{
    static constexpr std::string_view kKept = "-._~:/?#[]@!$&'()*+,;=";
    return isAlpha(c) || isDigit(c) || kKept.find(c) != std::string_view::npos;
}

void appendEscaped(std::string& out, char c)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

// Blanks, quotes and bytes outside ASCII become %XX; an existing %XX stays.
std::string percentEncode(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // A '%' counts as an escape only with two hex digits after it: "%41" stays, while "100%"
        // becomes "100%25". Encoding text that is already encoded therefore changes nothing.
        const bool escape = c == '%' && i + 2 < s.size() && isHex(s[i + 1]) && isHex(s[i + 2]);
        if (escape || keptInAddress(c)) {
            out += c;
            continue;
        }
        appendEscaped(out, c);
    }
    return out;
}

std::string percentDecode(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' without two hex digits stays as plain text, so decoding has no failure case. "%2F"
        // gives 2 * 16 + 15 = 47, which is '/'.
        if (s[i] == '%' && i + 2 < s.size() && isHex(s[i + 1]) && isHex(s[i + 2])) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// "http:" and the like; a single letter is a drive, not a scheme.
std::optional<std::string> schemeOf(std::string_view text)
{
    const std::size_t colon = text.find(':');
    // A host with a port has the form of a scheme too: "localhost:8000" gives "localhost". A
    // result here does not mean that the scheme is one followedScheme knows.
    if (colon == std::string_view::npos || colon < 2 || !isAlpha(text[0])) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i)
        if (!isAlpha(text[i]) && !isDigit(text[i]) && text[i] != '+' && text[i] != '-' && text[i] != '.')
            return std::nullopt;
    return lowerAscii(text.substr(0, colon));
}

std::optional<Scheme> followedScheme(const std::string& name)
{
    if (name == "http" || name == "icy") return Scheme::Http;  // icy: what some stations hand out for http
    if (name == "https") return Scheme::Https;
    if (name == "file") return Scheme::File;
    return std::nullopt;
}

bool validHost(std::string_view host)
{
    if (host.empty()) return false;
    if (host.front() == '[') {
        // The size check asks for at least one character between the brackets. Inside them only
        // the character set is checked, not the form of an IPv6 literal.
        if (host.size() < 3 || host.back() != ']') return false;
        for (char c : host.substr(1, host.size() - 2))
            if (!isHex(c) && c != ':' && c != '.') return false;
        return true;
    }
    for (char c : host) {
        const bool ok = isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' ||
                        static_cast<unsigned char>(c) >= 0x80;  // a name in another script, as typed
        if (!ok) return false;
    }
    return true;
}

// "[user@]host[:port]" -> the normalised authority, or nothing when it is no authority.
std::optional<std::string> normaliseAuthority(std::string_view authority)
{
    const std::size_t at = authority.rfind('@');
    // The user part keeps its '@' so that it can go back in front of the host unchanged. The last
    // '@' divides, so an earlier one belongs to the user part.
    const std::string_view user = at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
    std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    for (char c : user)
        if (isControl(c) || c == ' ' || c == '/' || c == '\\') return std::nullopt;
    std::string_view port;
    const std::size_t colon = hostPort.rfind(':');
    // A colon with a ']' after it lies inside an IPv6 literal and starts no port: "[::1]" has
    // none, "[::1]:8000" has 8000.
    if (colon != std::string_view::npos && hostPort.find(']', colon) == std::string_view::npos) {
        port = hostPort.substr(colon + 1);
        hostPort = hostPort.substr(0, colon);
    }
    // At most five digits keeps the sum below at 99999 or less, so it cannot overflow before the
    // range check.
    if (!validHost(hostPort) || port.size() > 5) return std::nullopt;
    int number = 0;
    for (char c : port) {
        if (!isDigit(c)) return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (!port.empty() && (number < 1 || number > 65535)) return std::nullopt;
    // Only the host is lowered; the user part may depend on case. The port is written from its
    // number, so "08000" becomes "8000", and a bare trailing colon disappears.
    std::string out = std::string(user) + lowerAscii(hostPort);
    if (!port.empty()) out += ":" + std::to_string(number);
    return out;
}

// Path and query of `rest` (what follows the authority), the fragment dropped.
void splitPathAndQuery(std::string_view rest, Address& a)
{
    // The fragment goes first, so a '?' behind a '#' does not start a query.
    rest = rest.substr(0, rest.find('#'));
    const std::size_t q = rest.find('?');
    a.path = percentEncode(rest.substr(0, q));
    if (a.path.empty() || a.path.front() != '/') a.path.insert(a.path.begin(), '/');
    // Kept apart from the text of the query, so that "/live?" with an empty query still gets its
    // '?' back in target().
    a.hasQuery = q != std::string_view::npos;
    if (a.hasQuery) a.query = percentEncode(rest.substr(q + 1));
}

AddressResult parseAbsolute(std::string_view text)
{
    const auto name = schemeOf(text);
    if (!name) return {std::nullopt, AddressProblem::Malformed};
    const auto scheme = followedScheme(*name);
    if (!scheme) return {std::nullopt, AddressProblem::Unsupported};
    std::string_view rest = text.substr(name->size() + 1);
    Address a;
    a.scheme = *scheme;
    const bool hasAuthority = rest.substr(0, 2) == "//";
    if (hasAuthority) {
        rest.remove_prefix(2);
        const std::size_t end = rest.find_first_of("/?#");
        const std::string_view authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        // An empty host and "localhost" both mean this machine. Neither is stored, so the two
        // spellings give equal addresses.
        if (a.scheme == Scheme::File) {
            if (!authority.empty() && lowerAscii(authority) != "localhost")
                return {std::nullopt, AddressProblem::Unsupported};
        } else {
            const auto normal = normaliseAuthority(authority);
            if (!normal) return {std::nullopt, AddressProblem::Malformed};
            a.authority = *normal;
        }
    } else if (a.scheme != Scheme::File || rest.empty() || rest.front() != '/') {
        return {std::nullopt, AddressProblem::Malformed};
    }
    splitPathAndQuery(rest, a);
    // filePath() and text() use only the path of a file, and a leftover query would make two
    // addresses of one file compare unequal.
    if (a.scheme == Scheme::File) {
        a.hasQuery = false;
        a.query.clear();
    }
    return {a, AddressProblem::None};
}

// RFC 3986, 5.2.4.
std::string removeDotSegments(std::string_view in)
{
    // For "/a/b/../c", out grows to "/a/b"; then "/../c" shrinks to "/c" and out is cut back to
    // "/a", giving "/a/c". A ".." at the root finds nothing to cut and is dropped.
    std::string out;
    while (!in.empty()) {
        if (in.substr(0, 3) == "../")
            in.remove_prefix(3);
        else if (in.substr(0, 2) == "./")
            in.remove_prefix(2);
        else if (in.substr(0, 3) == "/./")
            in.remove_prefix(2);
        else if (in == "/.")
            in = "/";
        else if (in.substr(0, 4) == "/../" || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            const std::size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
            if (in.empty()) break;
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // Moves one segment with its leading slash. The search starts behind that slash; from
            // 0 it would find the same slash again and the loop would never advance.
            const std::size_t next = in.find('/', in.front() == '/' ? 1 : 0);
            out.append(in.substr(0, next));
            in = next == std::string_view::npos ? std::string_view() : in.substr(next);
        }
    }
    return out.empty() ? "/" : out;
}

// Keeps the closing slash, so a relative name can be appended directly: "/a/list.m3u" gives "/a/".
// Without a slash, npos + 1 wraps to 0 and the result is empty.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// A reference without a scheme, against a base on the network (RFC 3986, 5.2.2).
AddressResult resolveOnNetwork(const Address& base, std::string_view ref)
{
    if (ref.substr(0, 2) == "//") {
        const std::string scheme = base.scheme == Scheme::Https ? "https:" : "http:";
        return parseAbsolute(scheme + std::string(ref));
    }
    // Starts from the whole base, so user, host and port carry over. "?x=1" replaces just the
    // query, a path replaces the path and drops the old query, and a lone "#t" leaves both as they
    // were.
    Address a = base;
    const std::string_view noFragment = ref.substr(0, ref.find('#'));
    const std::size_t q = noFragment.find('?');
    const std::string path = percentEncode(noFragment.substr(0, q));
    if (q != std::string_view::npos) {
        a.hasQuery = true;
        a.query = percentEncode(noFragment.substr(q + 1));
    } else if (!path.empty()) {
        a.hasQuery = false;
        a.query.clear();
    }
    // With base path "/live/list.m3u", the entry "../a.mp3" becomes "/live/../a.mp3" and then
    // "/a.mp3".
    if (!path.empty()) a.path = removeDotSegments(path.front() == '/' ? path : folderOf(base.path) + path);
    return {a, AddressProblem::None};
}

AddressResult resolveOnDisk(const Address& base, std::string_view ref)
{
    std::string path(ref);
    for (char& c : path)
        if (c == '\\') c = '/';
    // The entry must not be empty, which resolveEntry ensures. The base is decoded before joining
    // because fileAddress encodes the whole path: "%20" left in it would turn into "%2520".
    if (path.front() != '/') path = folderOf(base.filePath()) + path;
    return {fileAddress(removeDotSegments(path)), AddressProblem::None};
}

bool looksLikeHost(std::string_view text)
{
    // Asking for a dot or "localhost" keeps a single typed word from being taken for a host.
    const std::string_view host = text.substr(0, text.find_first_of(":/?#"));
    return validHost(host) && (host.find('.') != std::string_view::npos || lowerAscii(host) == "localhost");
}

bool hasControl(std::string_view text)
{
    for (char c : text)
        if (isControl(c)) return true;
    return false;
}

}  // namespace

std::string Address::text() const
{
    switch (scheme) {
    case Scheme::File: return "file://" + path;
    case Scheme::Https: return "https://" + authority + target();
    case Scheme::Http: break;
    }
    return "http://" + authority + target();
}

std::string Address::host() const
{
    std::string_view h = authority;
    if (const std::size_t at = h.rfind('@'); at != std::string_view::npos) h.remove_prefix(at + 1);
    // For "[::1]:8000" the ']' is at 4, so three characters from 1 on give "::1".
    if (!h.empty() && h.front() == '[') return std::string(h.substr(1, h.find(']') - 1));
    return std::string(h.substr(0, h.rfind(':')));
}

int Address::port() const
{
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos)
        return std::stoi(authority.substr(colon + 1));
    return scheme == Scheme::Https ? 443 : 80;
}

std::string Address::filePath() const { return percentDecode(path); }

std::string Address::shortName() const
{
    // Closing slashes are skipped, so "/live/" is called "live". A bare "/" leaves no last part
    // and the host is used.
    std::string_view p = path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const std::string last = percentDecode(p.substr(p.rfind('/') + 1));
    return last.empty() ? host() : last;
}

Address fileAddress(std::string_view absolutePath)
{
    static constexpr std::string_view kKept = "-._~/!$&'()*+,;=:@";
    Address a;
    a.scheme = Scheme::File;
    // The default path "/" has to go, or it would stand in front of the appended one.
    a.path.clear();
    // Every '%' of a name is the name's own, never an escape.
    for (char c : absolutePath) {
        if (isAlpha(c) || isDigit(c) || kKept.find(c) != std::string_view::npos)
            a.path += c;
        else
            appendEscaped(a.path, c);
    }
    if (a.path.empty()) a.path = "/";
    return a;
}

AddressResult parseTypedAddress(std::string_view typed, std::string_view home)
{
    const std::string text = trim(typed);
    if (text.empty()) return {std::nullopt, AddressProblem::Empty};
    // Checked before any parsing, since percentEncode and fileAddress would otherwise turn a
    // control byte into an escape and accept it.
    if (hasControl(text)) return {std::nullopt, AddressProblem::Malformed};
    if (text.front() == '/') return {fileAddress(text), AddressProblem::None};
    if (text.substr(0, 2) == "~/" && !home.empty())
        return {fileAddress(std::string(home) + text.substr(1)), AddressProblem::None};
    // The "://" is needed because "radio.example:8000/live" also passes schemeOf; without it that
    // text goes on to the host test and is read as http.
    if (schemeOf(text) && text.find("://") != std::string::npos) return parseAbsolute(text);
    if (schemeOf(text) && lowerAscii(text.substr(0, 5)) == "file:") return parseAbsolute(text);
    if (looksLikeHost(text)) return parseAbsolute("http://" + text);
    return {std::nullopt, schemeOf(text) ? AddressProblem::Unsupported : AddressProblem::Malformed};
}

AddressResult resolveEntry(const Address& base, std::string_view entry)
{
    const std::string ref = trim(entry);
    if (ref.empty()) return {std::nullopt, AddressProblem::Empty};
    if (hasControl(ref)) return {std::nullopt, AddressProblem::Malformed};
    if (schemeOf(ref)) {
        AddressResult r = parseAbsolute(ref);
        // Tested on the parsed result, so each spelling of a file address is caught. A list on
        // disk may name both files and network addresses.
        if (r.address && r.address->scheme == Scheme::File && base.remote())
            return {std::nullopt, AddressProblem::Unsupported};
        return r;
    }
    // "C:\music\a.mp3": a drive of another system.
    if (ref.size() >= 2 && isAlpha(ref[0]) && ref[1] == ':') return {std::nullopt, AddressProblem::Unsupported};
    return base.remote() ? resolveOnNetwork(base, ref) : resolveOnDisk(base, ref);
}

}  // namespace platform::radio
