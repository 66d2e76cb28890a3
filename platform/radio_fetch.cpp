/*
 * Answers what an address holds by filling a Probe from a GET or from a local file. For the
 * network, a new Exchange is made for every hop: open() connects, sends the request and reads the
 * head, and only then do head() and body() mean anything. Bytes that arrive past the head go
 * through take(), which strips the transfer framing, so the body holds content alone. The first
 * bytes decide the kind, and a list is then read further, up to its size limit. Failures come back
 * as a Problem inside the Probe, not as exceptions.
 */
#include "platform/radio_fetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "platform/gst_ptr.h"
#include "platform/http_head.h"
#include "platform/legacy_text.h"
#include "platform/unique_fd.h"

namespace platform::radio {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A server may take this long over any one step; the whole head must come
// within the deadline, so that every bad address is told within seconds.
constexpr int kIoTimeoutSeconds = 8;
// Counted from before the connection is made, so slow connecting leaves less time for the head.
constexpr auto kHeadDeadline = 10s;
// Starts afresh when a list begins to be read; time spent on the head does not count against it.
constexpr auto kListDeadline = 10s;
// Enough of an unlabelled body to tell a list or a page from sound.
constexpr std::size_t kSniffBytes = 512;
// Short, because a slow stream is still classified from whatever has come when this runs out.
constexpr auto kSniffWait = 2s;
constexpr std::size_t kReadPiece = 16 * 1024;
const char* const kUserAgent = "NimbrelXP/1.0";

// Error codes are plain numbers that mean something only within their domain, so the domain is
// settled before the code is looked at. A missing error, or one from another domain, counts as
// Unreachable.
Problem problemOf(const GError* error)
{
    if (!error) return Problem::Unreachable;
    if (error->domain == G_TLS_ERROR) return Problem::SecureFailed;
    if (error->domain == G_RESOLVER_ERROR) return Problem::Unreachable;
    if (error->domain != G_IO_ERROR) return Problem::Unreachable;
    switch (error->code) {
    case G_IO_ERROR_CONNECTION_REFUSED: return Problem::Refused;
    case G_IO_ERROR_TIMED_OUT:
    case G_IO_ERROR_CANCELLED:
    case G_IO_ERROR_BROKEN_PIPE: return Problem::NoAnswer;
    default: return Problem::Unreachable;
    }
}

// Called for anything outside 200 to 299. What no other line claims ends as Rejected, including a
// 304 or a 302 that names no location.
Problem problemOfStatus(int status)
{
    if (status == 404 || status == 410) return Problem::NotFound;
    if (status == 401 || status == 403 || status == 407) return Problem::Forbidden;
    if (status >= 500) return Problem::ServerError;
    return Problem::Rejected;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A type that says nothing about what the body is.
bool vagueType(std::string_view type)
{
    // Parameters are cut off first: "application/octet-stream; x=1" compares as
    // "application/octet-stream". Without a semicolon find() gives npos and the whole type stays.
    type = type.substr(0, type.find(';'));
    return type.empty() || type == "application/octet-stream" || type.substr(0, 5) == "text/";
}

// One GET: the head, then the body as far as it is asked for.
class Exchange {
public:
    explicit Exchange(GCancellable* cancel) : cancel_(cancel) {}

    Problem open(const Address& address)
    {
        // Must be set before connecting, since readHead() measures its deadline from here.
        started_ = Clock::now();
        if (const Problem p = connect(address); p != Problem::None) return p;
        if (const Problem p = send(address); p != Problem::None) return p;
        return readHead();
    }

    // Reads until the body holds `size` bytes, it ends, or `deadline` passes.
    Problem readUntil(std::size_t size, Clock::time_point deadline)
    {
        // The size is a goal, not a cap: a piece is taken whole, so the body may end up longer
        // than asked.
        while (!ended_ && body_.size() < size && Clock::now() < deadline) {
            std::string raw;
            // A failure counts only while the body is empty; once some bytes are there, they are
            // kept and can still be classified.
            if (const Problem p = readPiece(raw, deadline); p != Problem::None)
                return body_.empty() ? p : Problem::None;
            take(raw);
        }
        return Problem::None;
    }

    const ResponseHead& head() const { return head_; }
    // Not const, so that the finished body can be moved into the Probe instead of copied.
    std::string& body() { return body_; }

private:
    Problem connect(const Address& address)
    {
        client_.reset(g_socket_client_new());
        g_socket_client_set_timeout(client_.get(), kIoTimeoutSeconds);
        g_socket_client_set_tls(client_.get(), address.scheme == Scheme::Https);
        const std::string host = address.host();
        // An IPv6 host has colons of its own and needs brackets to keep the port apart: "::1" with
        // port 8000 becomes "[::1]:8000".
        const std::string hostPort =
            (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(address.port());
        GError* raw = nullptr;
        connection_.reset(g_socket_client_connect_to_host(client_.get(), hostPort.c_str(), 0, cancel_, &raw));
        const gst::Error error(raw);
        return connection_ ? Problem::None : problemOf(error.get());
    }

    Problem send(const Address& address)
    {
        std::string authority = address.authority;
        // The Host header must not carry the login: "user:pw@host:8000" becomes "host:8000".
        // Without an '@', npos + 1 wraps to 0 and nothing is erased.
        authority.erase(0, authority.rfind('@') + 1);
        // Identity asks for a body without compression, as nothing here unpacks one; close lets
        // the end of the connection mark the end of a body without a length.
        std::string request = "GET " + address.target() + " HTTP/1.1\r\nHost: " + authority +
                              "\r\nUser-Agent: " + kUserAgent +
                              "\r\nAccept: */*\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
        if (const std::size_t at = address.authority.rfind('@'); at != std::string::npos) {
            // Encodes the first `at` bytes, which is everything before the last '@'.
            const gst::Text user(g_base64_encode(reinterpret_cast<const guchar*>(address.authority.data()), at));
            request += "Authorization: Basic " + std::string(user.get()) + "\r\n";
        }
        request += "\r\n";
        GError* raw = nullptr;
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection_.get()));
        const bool sent = g_output_stream_write_all(out, request.data(), request.size(), nullptr, cancel_, &raw);
        const gst::Error error(raw);
        return sent ? Problem::None : problemOf(error.get());
    }

    Problem readHead()
    {
        std::string raw;
        std::size_t end;
        while ((end = headLength(raw)) == std::string::npos) {
            // A server that speaks something else, or never ends its head.
            if (raw.size() > kMaxHeadBytes || (raw.find('\n') != std::string::npos && !parseResponseHead(raw)))
                return Problem::NotAudio;
            // Remembered to notice the end of the connection, which readPiece() reports as success
            // with nothing appended.
            const std::size_t before = raw.size();
            if (const Problem p = readPiece(raw, started_ + kHeadDeadline); p != Problem::None) return p;
            // Closed without a byte is no answer; closed in the middle of a head is an answer, but
            // not a usable one.
            if (raw.size() == before) return before == 0 ? Problem::NoAnswer : Problem::NotAudio;
        }
        const auto head = parseResponseHead(std::string_view(raw).substr(0, end));
        if (!head) return Problem::NotAudio;
        head_ = *head;
        // Chunked framing wins over a stated length. With neither, both stay empty and the body
        // runs until the connection closes.
        if (head_.chunked())
            chunked_.emplace();
        else
            left_ = head_.contentLength();
        // The last read usually brings the start of the body too. The framing must be set up
        // before this call, and the call matters even with nothing left over: a length of 0 ends
        // the body here rather than in another wait.
        take(std::string_view(raw).substr(end));
        return Problem::None;
    }

    // One read of what has come, each wait bounded by what is left before `deadline`.
    Problem readPiece(std::string& into, Clock::time_point deadline)
    {
        // Whole seconds, rounded down, so 0 can still mean a fraction is left; hence the second
        // look at the clock below.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now()).count();
        if (left <= 0 && Clock::now() >= deadline) return Problem::NoAnswer;
        // One second is added to make up for the rounding: 2.4 s left gives 2, then a timeout of
        // 3. The lower bound matters because GSocket takes 0 as no timeout at all.
        g_socket_set_timeout(g_socket_connection_get_socket(connection_.get()),
                             static_cast<guint>(std::clamp<long>(left + 1, 1, kIoTimeoutSeconds)));
        char buffer[kReadPiece];
        GError* raw = nullptr;
        GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection_.get()));
        const gssize n = g_input_stream_read(in, buffer, sizeof buffer, cancel_, &raw);
        const gst::Error error(raw);
        if (n < 0) return problemOf(error.get());
        if (n == 0) ended_ = true;
        into.append(buffer, static_cast<std::size_t>(n));
        return Problem::None;
    }

    void take(std::string_view raw)
    {
        // A framing error ends the body just as the last chunk does; what was decoded before it
        // stays.
        if (chunked_) {
            if (!chunked_->feed(raw, body_) || chunked_->finished()) ended_ = true;
        } else if (left_) {
            // Bytes beyond the stated length are dropped: with 100 left and 300 received, 100 are
            // kept and the body ends.
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(*left_, raw.size()));
            body_.append(raw.substr(0, n));
            *left_ -= n;
            if (*left_ == 0) ended_ = true;
        } else {
            body_.append(raw);
        }
    }

    // Borrowed from the caller, and must outlive the exchange.
    GCancellable* cancel_;
    gst::GObj<GSocketClient> client_;
    gst::GObj<GSocketConnection> connection_;
    Clock::time_point started_;
    ResponseHead head_;
    std::string body_;
    // Set only for a chunked answer, and then left_ stays empty.
    std::optional<ChunkedBody> chunked_;
    std::optional<std::uint64_t> left_;  // of a body of known length
    bool ended_ = false;
};

Probe failed(Problem problem, int httpStatus = 0)
{
    Probe p;
    p.problem = problem;
    p.httpStatus = httpStatus;
    return p;
}

// A list is read whole; anything larger than a list may be is refused.
Problem readList(Exchange& exchange, Probe& probe)
{
    // One byte over the limit is enough to tell a list of exactly the allowed size from a larger
    // one.
    exchange.readUntil(kMaxPlaylistBytes + 1, Clock::now() + kListDeadline);
    if (exchange.body().size() > kMaxPlaylistBytes) return Problem::PlaylistTooLarge;
    probe.kind = refineWithBody(probe.kind, exchange.body());
    return Problem::None;
}

// The content of an answered GET.
Probe described(Exchange& exchange, const Address& address)
{
    Probe probe;
    probe.address = address;
    probe.httpStatus = exchange.head().status;
    probe.station = utf8FromLegacy(exchange.head().header("icy-name").value_or(""));
    // Without a stated length nothing tells in advance where the body stops.
    probe.endless = !exchange.head().contentLength();
    const std::string type = exchange.head().header("content-type").value_or("");
    // Judged at first from whatever arrived along with the head, which may be nothing.
    probe.kind = classifyContent(type, exchange.body(), address.path);
    // Sound under a vague type is only a guess, so more bytes are awaited and the guess is made
    // again. A clear type, or 512 bytes already in hand, spares the wait.
    if (probe.kind == ContentKind::Audio && vagueType(type) && exchange.body().size() < kSniffBytes) {
        exchange.readUntil(kSniffBytes, Clock::now() + kSniffWait);
        probe.kind = classifyContent(type, exchange.body(), address.path);
    }
    if (isPlaylist(probe.kind))
        if (const Problem p = readList(exchange, probe); p != Problem::None) return failed(p, probe.httpStatus);
    // Moved last, because the steps above still read the body from the exchange.
    probe.body = std::move(exchange.body());
    return probe;
}

Probe probeNetwork(Address address, GCancellable* cancel)
{
    // Five redirects are followed, with the counter at 0 to 4; a sixth finds it at 5 and fails.
    // The exchange is local to the loop, so one connection is let go before the next is opened.
    for (int redirects = 0;; ++redirects) {
        Exchange exchange(cancel);
        if (const Problem p = exchange.open(address); p != Problem::None) return failed(p);
        const int status = exchange.head().status;
        const auto location = exchange.head().header("location");
        if (isRedirect(status) && location) {
            if (redirects == kMaxRedirects) return failed(Problem::TooManyRedirects, status);
            // Only to http and https: a server may not send the bar to a file.
            AddressResult next = resolveEntry(address, *location);
            if (!next.address) return failed(Problem::Unsupported, status);
            // The new address is also the base against which the next location is resolved.
            address = *next.address;
            continue;
        }
        if (status < 200 || status > 299) return failed(problemOfStatus(status), status);
        return described(exchange, address);
    }
}

Probe probeFile(const Address& address)
{
    const std::string path = address.filePath();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return failed(errno == EACCES ? Problem::Forbidden : Problem::NotFound);
    // Only regular files: a pipe or a device could hold the bar forever.
    if (!S_ISREG(st.st_mode)) return failed(Problem::NotAudio);
    // Opened only after the type check, since opening a pipe for reading would wait for a writer.
    const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return failed(errno == EACCES ? Problem::Forbidden : Problem::NotFound);
    Probe probe;
    probe.address = address;
    // The first 4096 bytes do for anything but a list; the buffer is then cut to what was read,
    // and to nothing if the read failed.
    probe.body.resize(4096);
    const ssize_t n = ::read(fd.get(), probe.body.data(), probe.body.size());
    probe.body.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    probe.kind = classifyContent("", probe.body, path);
    if (!isPlaylist(probe.kind)) return probe;
    // Checked before the buffer grows to the file's size. Sound files have already returned above,
    // so their size does not matter.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxPlaylistBytes) return failed(Problem::PlaylistTooLarge);
    probe.body.resize(static_cast<std::size_t>(st.st_size));
    // Reads from offset 0 again, since the first read moved the file position. If the file has
    // shrunk meanwhile, the buffer is cut to what came.
    const ssize_t all = ::pread(fd.get(), probe.body.data(), probe.body.size(), 0);
    probe.body.resize(all > 0 ? static_cast<std::size_t>(all) : 0);
    probe.kind = refineWithBody(probe.kind, probe.body);
    return probe;
}

}  // namespace

// The cancellable reaches only the network path; a look into a file runs to its end.
Probe probeAddress(const Address& address, GCancellable* cancel)
{
    return address.remote() ? probeNetwork(address, cancel) : probeFile(address);
}

}  // namespace platform::radio
