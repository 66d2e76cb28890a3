// What the net bar reads from outside: typed addresses and playlist entries,
// the kinds of content and the three list forms, stream titles, response
// heads and chunked bodies, and the reconnection schedule.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/http_head.h"
#include "platform/icy.h"
#include "platform/legacy_text.h"
#include "platform/playlist.h"
#include "platform/reconnect.h"
#include "platform/radio_walk.h"
#include "platform/stream_address.h"

namespace platform::radio {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Folds both outcomes into one string, so that a table can hold an address or a refusal in the
// same column: "hello" gives "problem N", with N the number of its AddressProblem. The default
// home is what "~" stands for, which is why "~/a.ogg" is expected under /home/ann.
std::string typed(std::string_view text, std::string_view home = "/home/ann")
{
    const AddressResult r = parseTypedAddress(text, home);
    if (!r.address) return "problem " + std::to_string(static_cast<int>(r.problem));
    return r.address->text();
}

// The numbers are taken from the enumerators, so reordering AddressProblem changes both sides of a
// comparison together and the tables stay true.
constexpr int kEmpty = static_cast<int>(AddressProblem::Empty);
constexpr int kMalformed = static_cast<int>(AddressProblem::Malformed);
constexpr int kUnsupported = static_cast<int>(AddressProblem::Unsupported);
std::string problem(int p) { return "problem " + std::to_string(p); }

TEST(StreamAddress, TypedAddressesBecomeWhatTheBarFollows)
{
    // Escaping depends on the form typed. A web address may already be escaped, so %41 and the "?"
    // stay while a space becomes %20 and a "%" with no digits after it becomes %25. A bare disk
    // path has no escapes and no query: in "/srv/100%?#.mp3" the "%", "?" and "#" belong to the
    // name and become %25, %3F and %23.
    const struct {
        const char* typed;
        std::string expected;
    } cases[] = {
        {"http://Radio.Example:8000/live", "http://radio.example:8000/live"},
        {"  https://r.example/a b.mp3\n", "https://r.example/a%20b.mp3"},
        {"radio.example:8000/live", "http://radio.example:8000/live"},
        {"localhost:8000", "http://localhost:8000/"},
        {"icy://radio.example/live", "http://radio.example/live"},
        {"http://a.example/x#part", "http://a.example/x"},
        {"http://a.example/x%41?q=1 2", "http://a.example/x%41?q=1%202"},
        {"http://a.example/100%", "http://a.example/100%25"},
        {"http://[::1]:8000/x", "http://[::1]:8000/x"},
        {"http://user:pw@a.example/x", "http://user:pw@a.example/x"},
        {"/music/测 a.ogg", "file:///music/%E6%B5%8B%20a.ogg"},
        {"/srv/100%?#.mp3", "file:///srv/100%25%3F%23.mp3"},
        {"~/a.ogg", "file:///home/ann/a.ogg"},
        {"file:///tmp/a%20b.mp3", "file:///tmp/a%20b.mp3"},
        {"file://localhost/tmp/x", "file:///tmp/x"},
        {"file:/tmp/x", "file:///tmp/x"},
        {"", problem(kEmpty)},
        {"   ", problem(kEmpty)},
        {"hello", problem(kMalformed)},
        {"http://", problem(kMalformed)},
        {"http:///x", problem(kMalformed)},
        {"http://exa mple.com/", problem(kMalformed)},
        {"http://a.example:99999/", problem(kMalformed)},
        {"http://a.example:8o/", problem(kMalformed)},
        {"http://a.example/\tx", problem(kMalformed)},
        {"file:relative", problem(kMalformed)},
        {"mms://a.example/x", problem(kUnsupported)},
        {"rtsp://a.example/x", problem(kUnsupported)},
        {"javascript:alert(1)", problem(kUnsupported)},
        {"file://elsewhere/x", problem(kUnsupported)},
    };
    // The typed text is printed on failure because several rows expect the same problem number,
    // which alone would not tell them apart.
    for (const auto& c : cases) EXPECT_EQ(typed(c.typed), c.expected) << "typed: " << c.typed;
}

TEST(StreamAddress, PartsOfAnAddress)
{
    // The host comes back without the user part and without the brackets of an IPv6 literal, while
    // text() keeps both, as the table above shows.
    const Address a = *parseTypedAddress("http://u@[::1]:8000/a/Song%20One.mp3?x=1").address;
    EXPECT_EQ(a.host(), "::1");
    EXPECT_EQ(a.port(), 8000);
    // The target is path and query together and stays escaped; the short name is the last path
    // segment, unescaped and without the query.
    EXPECT_EQ(a.target(), "/a/Song%20One.mp3?x=1");
    EXPECT_EQ(a.shortName(), "Song One.mp3");
    // With no port typed, https gives 443. With a bare "/" as path there is no last segment, so
    // the short name falls back to the host.
    EXPECT_EQ(parseTypedAddress("https://r.example").address->port(), 443);
    EXPECT_EQ(parseTypedAddress("https://r.example/").address->shortName(), "r.example");
    const Address f = *parseTypedAddress("/srv/a 100%.mp3").address;
    // filePath() has to undo the escaping exactly: the typed "100%" is held as "100%25" and must
    // come out as "100%" again, or the file would not be found.
    EXPECT_EQ(f.filePath(), "/srv/a 100%.mp3");
    EXPECT_FALSE(f.remote());
}

TEST(StreamAddress, PlaylistEntriesResolveAgainstTheirList)
{
    // The query is here to show that it plays no part in finding the folder: "s.mp3" resolves
    // against /lists/, and "?x=1" replaces "k=v" while keeping a.pls.
    const Address web = *parseTypedAddress("http://r.example/lists/a.pls?k=v").address;
    const Address disk = *parseTypedAddress("/home/ann/lists/a.m3u").address;
    // The rows hold references to the two bases, which must therefore outlive the table. The same
    // entry may be judged differently by its base: a list from the web may not name a file on this
    // disk, a list on disk may name both files and web addresses. Climbing stops at the root: from
    // /lists/, "./x/../../../s.mp3" goes to /lists/x, /lists, /, stays at / and ends as /s.mp3.
    const struct {
        const Address& base;
        const char* entry;
        std::string expected;
    } cases[] = {
        {web, "http://other.example/s", "http://other.example/s"},
        {web, "s.mp3", "http://r.example/lists/s.mp3"},
        {web, "../s.mp3", "http://r.example/s.mp3"},
        {web, "./x/../../../s.mp3", "http://r.example/s.mp3"},
        {web, "/s b.mp3", "http://r.example/s%20b.mp3"},
        {web, "//cdn.example/s", "http://cdn.example/s"},
        {web, "?x=1", "http://r.example/lists/a.pls?x=1"},
        {web, "file:///etc/passwd", problem(kUnsupported)},
        {web, "C:\\Music\\a.mp3", problem(kUnsupported)},
        {web, "rtsp://x.example/s", problem(kUnsupported)},
        {web, "  ", problem(kEmpty)},
        {disk, "a b.mp3", "file:///home/ann/lists/a%20b.mp3"},
        {disk, "..\\music\\c.ogg", "file:///home/ann/music/c.ogg"},
        {disk, "/srv/x.mp3", "file:///srv/x.mp3"},
        {disk, "file:///srv/y.mp3", "file:///srv/y.mp3"},
        {disk, "https://r.example/s", "https://r.example/s"},
    };
    for (const auto& c : cases) {
        const AddressResult r = resolveEntry(c.base, c.entry);
        EXPECT_EQ(r.address ? r.address->text() : problem(static_cast<int>(r.problem)), c.expected)
            << c.base.text() << " + " << c.entry;
    }
}

TEST(Playlist, ContentIsKnownByItsMarkersItsTypeOrItsName)
{
    // The length is given because the bytes contain NULs; built from the bare literal, the string
    // would stop after four bytes.
    const std::string mp3("\xFF\xFB\x90\x64\x00\x00\x00\x00\x01\x02", 10);
    // The rows fix which evidence wins. Markers in the content beat the declared type, so
    // "#EXTM3U" sent as audio/mpeg is still a list, and sound bytes beat a name ending in .pls.
    // Plain text needs more, either lines that are addresses or a list's name, so "404 page not
    // found" stays Text. With nothing known at all the answer is Audio.
    const struct {
        const char* type;
        std::string head;
        const char* name;
        ContentKind expected;
    } cases[] = {
        {"audio/x-scpls", "[playlist]\nFile1=http://a/b\n", "", ContentKind::Pls},
        {"application/octet-stream", "\r\n[Playlist]\nFile1=http://a/b", "", ContentKind::Pls},
        {"", "\xEF\xBB\xBF[playlist]\n", "", ContentKind::Pls},
        {"audio/mpeg", "#EXTM3U\nhttp://a/b\n", "", ContentKind::M3u},
        {"audio/x-mpegurl", "http://a/b\n", "", ContentKind::M3u},
        {"text/plain", "http://a/b\nhttp://a/c\n", "", ContentKind::M3u},
        {"text/plain", "music/a.mp3\n", "/lists/x.M3U", ContentKind::M3u},
        {"", "File1=a.mp3\n", "x.pls", ContentKind::Pls},
        {"", "#EXTM3U\n#EXT-X-TARGETDURATION:6\n", "", ContentKind::Hls},
        {"application/vnd.apple.mpegurl", "#EXTINF:6,\nseg0.ts\n", "", ContentKind::M3u},
        {"application/xspf+xml", "<?xml version=\"1.0\"?><playlist>", "", ContentKind::Xspf},
        {"text/xml", "<?xml version=\"1.0\"?>\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">", "",
         ContentKind::Xspf},
        {"text/html; charset=utf-8", "<!DOCTYPE html><html><body>", "", ContentKind::Text},
        {"", "<html><head>", "", ContentKind::Text},
        {"text/plain", "404 page not found", "", ContentKind::Text},
        {"audio/mpeg", mp3, "", ContentKind::Audio},
        {"", mp3, "x.pls", ContentKind::Audio},
        {"application/ogg", "OggS\0\x02", "", ContentKind::Audio},
        {"", "", "", ContentKind::Audio},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyContent(c.type, c.head, c.name), c.expected) << c.type << " | " << c.head << " | " << c.name;
    // The first look may see just the start of a body. An "#EXT-X-" tag further down turns a
    // supposed M3u into Hls, and a body without one leaves the kind as it was.
    EXPECT_EQ(refineWithBody(ContentKind::M3u, "#EXTINF:6,\nseg.ts\n#EXT-X-MEDIA-SEQUENCE:4\n"), ContentKind::Hls);
    EXPECT_EQ(refineWithBody(ContentKind::M3u, "#EXTM3U\nhttp://a/b\n"), ContentKind::M3u);
    // Hls has to stay outside the playlists although it shares the M3U syntax: its lines name
    // segments such as seg0.ts, not stations to choose from.
    EXPECT_TRUE(isPlaylist(ContentKind::Xspf));
    EXPECT_FALSE(isPlaylist(ContentKind::Hls));
}

TEST(Playlist, TheThreeFormsGiveTheirEntriesInOrder)
{
    // Entries are ordered by the number in their key, compared as a number: the lines come as 2,
    // 10, 1 and the result is 1, 2, 10, where sorting by text would put 10 before 2. Keys match in
    // either case, blanks around "=" and at the end go, and the empty File3 gives no entry. Title2
    // stands before File2 and is still joined to it by number.
    const std::vector<PlaylistEntry> pls = parsePlaylist(
        ContentKind::Pls,
        "[playlist]\r\nNumberOfEntries=3\r\nTitle2=Second\r\nFile2=http://b.example/2\r\n"
        "File10 = http://c.example/10 \r\nfile1=http://a.example/1\r\nFile3=\r\nLength1=-1\r\nVersion=2\r\n");
    EXPECT_EQ(pls, (std::vector<PlaylistEntry>{
                       {"http://a.example/1", ""}, {"http://b.example/2", "Second"}, {"http://c.example/10", ""}}));

    // The title is what follows the comma, past the tvg-id attribute, and its GBK bytes come out
    // as UTF-8. The comment and the CR LF between it and the address do not lose it. It is used up
    // by the first entry, so "relative/2.ogg" has an empty title.
    const std::vector<PlaylistEntry> m3u = parsePlaylist(ContentKind::M3u,
                                                         "#EXTM3U\n\n#EXTINF:-1 tvg-id=\"x\",\xC7\xEF\xCC\xEC Radio\n# "
                                                         "a comment\nhttp://a.example/1\r\n  relative/2.ogg  \n");
    EXPECT_EQ(m3u, (std::vector<PlaylistEntry>{{"http://a.example/1", "秋天 Radio"}, {"relative/2.ogg", ""}}));

    // Character references are decoded in both bases: &#x4E2D; is 中 and decimal 25991, which is
    // hex 6587, is 文. "&amp;" in a location becomes a plain "&", CDATA is taken as it stands, and
    // a track with no location gives no entry.
    const std::vector<PlaylistEntry> xspf = parsePlaylist(
        ContentKind::Xspf,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">"
        "<trackList><track><title>A &amp; B "
        "&#x4E2D;&#25991;</title><location>http://a.example/1?x=1&amp;y=2</location></track>"
        "<track><title>no location</title></track>"
        "<track><location><![CDATA[http://b.example/2]]></location></track></trackList></playlist>");
    EXPECT_EQ(xspf,
              (std::vector<PlaylistEntry>{{"http://a.example/1?x=1&y=2", "A & B 中文"}, {"http://b.example/2", ""}}));

    // Windows tools write UTF-16 with a byte-order mark.
    const std::string utf16("\xFF\xFEh\0t\0t\0p\0:\0/\0/\0a\0/\0\xD1\x6B\n\0", 24);
    // The mark FF FE means that the low byte comes first, so D1 6B is U+6BD1, the 毑 expected here.
    // The body must be converted before it is split into lines, since every second byte of the
    // ASCII part is NUL.
    EXPECT_EQ(parsePlaylist(ContentKind::M3u, utf16), (std::vector<PlaylistEntry>{{"http://a/毑", ""}}));
    // A kind that is not a list gives no entries, even when the body would read as one.
    EXPECT_TRUE(parsePlaylist(ContentKind::Audio, "http://a/b").empty());
}

TEST(Playlist, NoListGivesMoreThanTheLimit)
{
    // Three bodies with the same 1500 addresses, one in each form, so that a parser lacking the
    // cap shows up by its kind.
    std::string m3u, pls = "[playlist]\n", xspf = "<playlist><trackList>";
    for (int i = 0; i < 1500; ++i) {
        m3u += "http://a.example/" + std::to_string(i) + "\n";
        // Keys count from 1 while addresses count from 0, so File1 is /0 and the last one kept,
        // File1000, is /999.
        pls += "File" + std::to_string(i + 1) + "=http://a.example/" + std::to_string(i) + "\n";
        xspf += "<track><location>http://a.example/" + std::to_string(i) + "</location></track>";
    }
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // other two are then converted to it.
    for (const auto& [kind, body] :
         {std::pair{ContentKind::M3u, m3u}, {ContentKind::Pls, pls}, {ContentKind::Xspf, xspf}}) {
        const auto entries = parsePlaylist(kind, body);
        // Fatal on a wrong size, so that front() and back() are not called on an empty result. The
        // cap keeps the first entries and drops the tail.
        ASSERT_EQ(entries.size(), kMaxPlaylistEntries);
        EXPECT_EQ(entries.front().location, "http://a.example/0");
        EXPECT_EQ(entries.back().location, "http://a.example/999");
    }
}

TEST(Icy, StreamTitlesAreReadFromTheirBlocks)
{
    // A title ends at the quote followed by a semicolon, not at the first quote, which is what
    // keeps "Don't Stop" whole; with no such end the rest is taken and trimmed. An empty title is
    // a value of its own, unlike nullopt for a block that names none. Reading stops at the first
    // NUL, so the title behind a leading NUL is not found. The s suffix keeps the NULs that a
    // plain literal would lose.
    const struct {
        std::string block;
        std::optional<std::string> expected;
    } cases[] = {
        // A block as it comes: 48 bytes, padded with NULs.
        {"StreamTitle='Artist - Song';StreamUrl='';\0\0\0\0\0\0\0"s, "Artist - Song"},
        {"StreamTitle='Don't Stop';", "Don't Stop"},
        {"StreamTitle='';", ""},
        {"StreamTitle='  No end ", "No end"},
        {"StreamTitle='Tab\there\x01';", "Tab here"},
        {"StreamTitle='\xC7\xEF\xCC\xEC';", "秋天"},
        {"StreamTitle='caf\xC3\xA9';", "café"},
        {"StreamUrl='http://x';", std::nullopt},
        {"\0StreamTitle='hidden';"s, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(streamTitle(c.block), c.expected) << c.block;
}

// `interval` bytes of sound, then the block's length in 16s and the block, for each title.
std::string icyStream(std::size_t interval, const std::vector<std::string>& titles)
{
    std::string out;
    for (const std::string& t : titles) {
        // The sound is a run of S, the letter a title block starts with, so a reader that hunts
        // for text instead of counting bytes gets no help from it.
        out.append(interval, 'S');
        std::string block = t.empty() ? std::string() : "StreamTitle='" + t + "';";
        // Rounds up to whole 16s: "StreamTitle='One';" is 18 bytes, (18 + 15) / 16 is 2, so the
        // block grows to 32 and its length byte is 2. An empty title stays at 0, which sends a
        // length byte of 0 and no block.
        block.resize((block.size() + 15) / 16 * 16, '\0');
        out += static_cast<char>(block.size() / 16);
        out += block;
    }
    return out;
}

TEST(Icy, TheReaderFindsEachNewTitleHoweverTheBytesArrive)
{
    // The second "One" and the empty block check that neither is reported; the long title makes a
    // block of 64 bytes, so small pieces cut it several times.
    const std::vector<std::string> sent = {"One", "One", "", "Two: a longer title, past sixteen bytes", "Three"};
    const std::string stream = icyStream(40, sent);
    // Piece sizes run from 1 to 20 one by one, then jump by 37 to 57, 94 and so on, so that cuts
    // fall inside the sound, on the length byte and within the blocks without trying all sizes.
    for (std::size_t piece = 1; piece <= stream.size(); piece += piece < 20 ? 1 : 37) {
        // A new reader for each size, since it carries its place in the stream and the last title
        // from one feed to the next.
        IcyReader reader(40);
        std::vector<std::string> seen;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.feed(std::string_view(stream).substr(at, piece));
            // Asked after each piece, because a title not taken in time gives way to the next one.
            if (auto t = reader.takeTitle()) seen.push_back(*t);
        }
        // An empty block is no title; a title sent again is not news. Of
        // several that come in one piece, the last is the one playing.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), "Three") << "pieces of " << piece;
        // Two blocks are at least 40 bytes of sound and a length byte apart, so a piece of up to
        // 40 bytes cannot complete two titles and none may be missed. Larger pieces can, and there
        // just the last title is certain.
        if (piece <= 40) {
            EXPECT_EQ(seen, (std::vector<std::string>{"One", "Two: a longer title, past sixteen bytes", "Three"}))
                << "pieces of " << piece;
        }
    }
    // An interval of 0 means that the stream has no title blocks, so the whole of it is sound and
    // no title may come out of it.
    IcyReader none(0);
    none.feed(stream);
    EXPECT_FALSE(none.takeTitle());
}

TEST(HttpHead, RadioServersAnswersAreRead)
{
    const std::string icy =
        "ICY 200 OK\r\nicy-name: Test FM\r\nicy-metaint:8192\r\nContent-Type: audio/mpeg\r\n\r\nBODY";
    // The head includes its closing blank line, so what remains is exactly the four bytes of BODY,
    // which belong to the sound and must not be lost.
    ASSERT_EQ(headLength(icy), icy.size() - 4);
    const auto head = parseResponseHead(icy.substr(0, headLength(icy)));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // The value is found although no blank follows the colon, and names are looked up in lower
    // case whatever the server wrote.
    EXPECT_EQ(head->header("icy-metaint"), "8192");
    EXPECT_EQ(head->header("content-type"), "audio/mpeg");
    EXPECT_FALSE(head->contentLength());

    // Lines may end in a bare LF. The indented "  b" continues the line before it and is joined
    // with one blank, giving "a b", and the transfer coding is recognised despite its capital.
    const std::string lf =
        "HTTP/1.0 302 Found\nLocation: /x\nX-Long: a\n  b\nContent-Length: 12\nTransfer-Encoding: Chunked\n\n";
    EXPECT_EQ(headLength(lf), lf.size());
    const auto moved = parseResponseHead(lf);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 302);
    EXPECT_EQ(moved->header("location"), "/x");
    EXPECT_EQ(moved->header("x-long"), "a b");
    EXPECT_EQ(moved->contentLength(), 12u);
    EXPECT_TRUE(moved->chunked());

    // Without the blank line the head is not complete yet, and npos tells the caller to read on,
    // as opposed to a head that is wrong.
    EXPECT_EQ(headLength("HTTP/1.1 200 OK\r\nA: b\r\n"), std::string_view::npos);
    // The status must be exactly three digits: "2x0", "20" and "2000" are all refused, as is a
    // line that starts with neither HTTP nor ICY.
    for (const char* bad : {"", "GARBAGE\r\n\r\n", "HTTP/1.1 2x0 OK\r\n\r\n", "HTTP/1.1 20\r\n\r\n",
                            "HTTP/1.1 2000\r\n\r\n", "SSH-2.0-OpenSSH\r\n\r\n"})
        EXPECT_FALSE(parseResponseHead(bad)) << bad;
    // The head as a whole is still accepted, hence the plain dereference; just the length is
    // dropped, since -1 in an unsigned type would read as an enormous body.
    EXPECT_FALSE(parseResponseHead("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n")->contentLength());
}

TEST(HttpHead, ChunkedBodiesAreJoinedHoweverTheyAreSplit)
{
    // Sizes are hexadecimal: E is 14, the length of " in", two CR LF pairs and "chunks." (3 + 4 +
    // 7). Those line ends are data and must survive. The text after ";" and the trailer after the
    // 0 chunk are skipped.
    const std::string body = "4\r\nWiki\r\n5;name=v\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\nTrailer: x\r\n\r\n";
    // A piece of 1 parts each CR from its LF and the size from its line, so the decoder must keep
    // its state between calls; the largest piece brings the whole body at once.
    for (std::size_t piece = 1; piece <= body.size(); ++piece) {
        ChunkedBody chunked;
        std::string out;
        for (std::size_t at = 0; at < body.size(); at += piece)
            ASSERT_TRUE(chunked.feed(std::string_view(body).substr(at, piece), out)) << piece;
        EXPECT_EQ(out, "Wikipedia in\r\n\r\nchunks.");
        EXPECT_TRUE(chunked.finished());
    }
    // In order: a size that is not hexadecimal, a size line with nothing in it, 17 hex digits,
    // which overflow 64 bits, and data not followed by its line end.
    for (const char* bad : {"zz\r\n", "\r\n", "1234567890ABCDEF0\r\n", "3\r\nabcX"}) {
        ChunkedBody chunked;
        std::string out;
        EXPECT_FALSE(chunked.feed(bad, out)) << bad;
    }
}

TEST(Reconnect, TriesDoubleUpToHalfAMinuteForTenMinutes)
{
    std::vector<long> delays;
    // The delay is 2 to the power of the tries already made, in seconds, held at 30: try 5 would
    // be 32 and becomes 30.
    for (int tries = 0; tries < 8; ++tries) delays.push_back(retryDelay(tries).count());
    EXPECT_EQ(delays, (std::vector<long>{1, 2, 4, 8, 16, 30, 30, 30}));
    // A count this high must still give the cap; doubling a thousand times would overflow any
    // integer type.
    EXPECT_EQ(retryDelay(1000), 30s);

    // Every try falls within the window after the drop, and the last one near its end.
    std::chrono::milliseconds since{0};
    int tries = 0;
    // Plays the schedule without waiting: the time since the drop is the sum of the delays alone,
    // and the loop ends when nextRetry has no further try inside the window.
    while (auto next = nextRetry(since, tries)) {
        since += *next;
        ++tries;
    }
    EXPECT_LE(since, std::chrono::milliseconds(kRetryWindow));
    EXPECT_GT(since, std::chrono::milliseconds(kRetryWindow) - 30s);
    // The first five delays add up to 1 + 2 + 4 + 8 + 16 = 31 seconds. The remaining 569 hold 18
    // more of 30, so 23 tries end at 571 seconds; one more would be at 601, past the window.
    EXPECT_EQ(tries, 5 + (600 - 31) / 30);
}

TEST(LegacyText, OutsideTextBecomesUtf8)
{
    // Valid UTF-8 is tried before the legacy encodings, so 中文 is not converted twice. A byte-order
    // mark picks the encoding and is dropped from the result; a lone FF, which fits no multi-byte
    // form, is read as Latin-1.
    EXPECT_EQ(utf8FromLegacy("plain"), "plain");
    EXPECT_EQ(utf8FromLegacy("中文"), "中文");
    EXPECT_EQ(utf8FromLegacy("\xD6\xD0\xCE\xC4"), "中文");  // GBK
    EXPECT_EQ(utf8FromLegacy("\xEF\xBB\xBFok"), "ok");
    EXPECT_EQ(utf8FromLegacy("\xFF"), "ÿ");  // neither UTF-8 nor GB18030
    EXPECT_EQ(utf8FromLegacy(std::string("\xFE\xFF\x4E\x2D", 4)), "中");
}

}  // namespace
}  // namespace platform::radio

namespace platform::radio {
namespace {

// A web of addresses: each is a list of others, sound, or a problem.
struct FakeWeb {
    std::map<std::string, std::string> lists;  // address -> M3U body
    std::map<std::string, Problem> problems;
    // Addresses in the order they were asked for, repeats included, so that a test can count the
    // work done.
    std::vector<std::string> probed;

    // Known problems come first, then lists; an address in neither map keeps the defaults of
    // Probe, which the walk takes for playable sound. Tests therefore need to register just the
    // lists and the failures.
    Probe operator()(const Address& a)
    {
        probed.push_back(a.text());
        Probe p;
        p.address = a;
        if (auto it = problems.find(a.text()); it != problems.end())
            p.problem = it->second;
        else if (auto list = lists.find(a.text()); list != lists.end()) {
            p.kind = ContentKind::M3u;
            p.body = list->second;
        }
        return p;
    }
};

// Takes the address without checking, so the text must be one that parseTypedAddress accepts.
Address at(const std::string& text) { return *parseTypedAddress(text).address; }

// One step of the walk, which remembers its place between calls: the address of the next sound, or
// nullopt at the end. The lambda reaches the web by reference, so that its record of probes stays
// with the caller.
std::optional<std::string> walkTo(Walk& walk, FakeWeb& web)
{
    const auto leaf = walk.next([&](const Address& a) { return web(a); }, [] { return false; });
    return leaf ? std::optional<std::string>(leaf->probe.address.text()) : std::nullopt;
}

TEST(Walk, ListsAreTriedInOrderDepthFirst)
{
    FakeWeb web;
    // The order expected is dead.mp3, which fails, then both entries of inner.m3u, and last.mp3
    // after them: a list is gone through completely before the entry that follows it.
    web.lists["http://r.example/top.m3u"] = "dead.mp3\ninner.m3u\nlast.mp3\n";
    web.lists["http://r.example/inner.m3u"] = "http://s.example/a\n#EXTINF:-1,B\nhttp://s.example/b\n";
    web.problems["http://r.example/dead.mp3"] = Problem::NotFound;
    Walk walk(at("http://r.example/top.m3u"));
    EXPECT_EQ(walkTo(walk, web), "http://s.example/a");
    // Tells the walk that a sound it had handed out could not be played after all. The walk goes
    // on with the next entry and keeps NotFound, which came earlier, as its problem.
    walk.failed(Problem::NotAudio);
    // Calls next() directly because walkTo gives the address alone, and here the title from the
    // #EXTINF line has to arrive with the leaf.
    const auto b = walk.next([&](const Address& a) { return web(a); }, [] { return false; });
    ASSERT_TRUE(b);
    EXPECT_EQ(b->title, "B");
    EXPECT_EQ(walkTo(walk, web), "http://r.example/last.mp3");
    EXPECT_EQ(walkTo(walk, web), std::nullopt);
    // The first thing that went wrong is the one told.
    EXPECT_EQ(walk.problem(), Problem::NotFound);
}

TEST(Walk, LoopsDepthAndEmptyListsEndTheWalkWithTheirProblem)
{
    // Loops are caught both directly (a names a) and through another list (a, b, a). In the deep
    // case a, b, c and d are all lists, and d, the fourth, is one too many. A list of comments
    // counts as empty, while one whose entries are all refused reports the refusal.
    const struct {
        std::map<std::string, std::string> lists;
        Problem expected;
    } cases[] = {
        {{{"http://r.example/a", "a\n"}}, Problem::PlaylistLoop},
        {{{"http://r.example/a", "b\n"}, {"http://r.example/b", "a\n"}}, Problem::PlaylistLoop},
        {{{"http://r.example/a", "b\n"},
          {"http://r.example/b", "c\n"},
          {"http://r.example/c", "d\n"},
          {"http://r.example/d", "e\n"}},
         Problem::PlaylistTooDeep},
        {{{"http://r.example/a", "#EXTM3U\n# nothing\n"}}, Problem::PlaylistEmpty},
        {{{"http://r.example/a", "file:///etc/passwd\nrtsp://x.example/s\n"}}, Problem::Unsupported},
    };
    for (const auto& c : cases) {
        FakeWeb web;
        web.lists = c.lists;
        Walk walk(at("http://r.example/a"));
        EXPECT_EQ(walkTo(walk, web), std::nullopt);
        EXPECT_EQ(walk.problem(), c.expected);
    }
    // Three lists deep is still fine.
    FakeWeb web;
    // The same chain one list shorter: d is not registered as a list, so it is sound and is
    // reached through a, b and c.
    web.lists = {{"http://r.example/a", "b\n"}, {"http://r.example/b", "c\n"}, {"http://r.example/c", "d\n"}};
    Walk walk(at("http://r.example/a"));
    EXPECT_EQ(walkTo(walk, web), "http://r.example/d");
}

TEST(Walk, NoMoreThanAThousandEntriesAreTriedAndACancelStopsIt)
{
    std::string many;
    // All thousand lists name all thousand lists. The limits on depth and loops alone would still
    // allow about a million probes, so the cap has to count over the whole walk and not per list.
    for (int i = 0; i < 1000; ++i) many += "http://r.example/l" + std::to_string(i) + "\n";
    FakeWeb web;
    for (int i = 0; i < 1000; ++i) web.lists["http://r.example/l" + std::to_string(i)] = many;
    web.lists["http://r.example/a"] = many;
    Walk walk(at("http://r.example/a"));
    EXPECT_EQ(walkTo(walk, web), std::nullopt);
    EXPECT_LE(web.probed.size(), kMaxPlaylistEntries);

    FakeWeb small;
    small.lists["http://r.example/a"] = "x\ny\n";
    Walk cancelled(at("http://r.example/a"));
    int probes = 0;
    // The cancel test turns true once the first probe is made. The list is read, but its entry x,
    // which would count as sound, must not be asked for, so the count stays at 1.
    EXPECT_FALSE(cancelled.next(
        [&](const Address& a) {
            ++probes;
            return small(a);
        },
        [&] { return probes > 0; }));
    EXPECT_EQ(probes, 1);
}

}  // namespace
}  // namespace platform::radio
