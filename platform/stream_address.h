// Addresses the net bar follows: http, https and file, as the user types them
// or as a playlist lists them. Text work only: nothing is looked up or opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::radio {

enum class Scheme { Http, Https, File };

struct Address {
    Scheme scheme = Scheme::Http;
    std::string authority;   // "[user@]host[:port]", host in lower case; "" for a file
    std::string path = "/";  // percent-encoded, never empty
    std::string query;       // percent-encoded, without the '?'
    bool hasQuery = false;

    // The whole address, as it is handed on.
    std::string text() const;
    bool remote() const { return scheme != Scheme::File; }
    // Remote: the host, without brackets around an IPv6 literal, and the port
    // (the scheme's own when none is given).
    std::string host() const;
    int port() const;
    // The path and query as a request names them.
    std::string target() const { return hasQuery ? path + "?" + query : path; }
    // A file: its native path, decoded.
    std::string filePath() const;
    // The last part of the path, decoded, or the host: what a user calls it.
    std::string shortName() const;

    bool operator==(const Address&) const = default;
};

enum class AddressProblem {
    None,
    Empty,
    Malformed,    // not an address at all
    Unsupported,  // a scheme the bar does not follow, or a file named from the network
};

struct AddressResult {
    std::optional<Address> address;
    AddressProblem problem = AddressProblem::None;
};

// What the user typed: an http, https or file address, an absolute path
// ("/music/a.ogg"; "~/a.ogg" with `home`), or a host and path without a scheme
// ("radio.example:8000/live"), which is http.
AddressResult parseTypedAddress(std::string_view text, std::string_view home = {});

// An entry of a playlist that was read from `base`. An address is taken as it
// is, anything else is relative to the list: by the rules of the web for a
// list from the network, as a path (either slash) for a list on disk. A list
// from the network may not name a file on this machine.
AddressResult resolveEntry(const Address& base, std::string_view entry);

// The address of a native absolute path.
Address fileAddress(std::string_view absolutePath);

}  // namespace platform::radio
