// The way from an address to a stream that holds sound: a list's entries are
// tried in order, a list within a list in its place, up to 3 lists deep,
// never the same list twice and never more than 1 000 entries in all. What
// each address holds comes from a probe the caller supplies (the network, in
// the engine; a table, in tests).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/playlist.h"
#include "platform/radio.h"
#include "platform/stream_address.h"

namespace platform::radio {

inline constexpr int kMaxListDepth = 3;

// What an address held when it was looked at.
struct Probe {
    Address address;  // where the content came from, after redirects
    ContentKind kind = ContentKind::Audio;
    std::string station;   // the name a radio server gives itself
    std::string body;      // a whole list, or the first bytes of anything else
    bool endless = false;  // sound of no announced length, as live streams are
    Problem problem = Problem::None;
    int httpStatus = 0;
};

// An address to play, found by a walk.
struct Leaf {
    Address listed;     // as the list (or the user) gave it: where to go again after a drop
    std::string title;  // the list's title for it
    Probe probe;        // what it held
};

class Walk {
public:
    using ProbeFunction = std::function<Probe(const Address&)>;

    explicit Walk(const Address& start);

    // The next address that holds sound or an HTTP live stream; nothing when
    // none is left (problem() says why) or `cancelled` says so between probes.
    std::optional<Leaf> next(const ProbeFunction& probe, const std::function<bool()>& cancelled);

    // A leaf handed out did not play after all.
    void failed(Problem problem, int httpStatus = 0) { note(problem, httpStatus); }

    // The first thing that went wrong: the one the user is told of.
    Problem problem() const { return problem_ == Problem::None ? Problem::PlaylistEmpty : problem_; }
    int httpStatus() const { return httpStatus_; }

private:
    struct Entry {
        Address address;
        std::string title;
    };
    struct Frame {
        std::vector<Entry> entries;
        std::size_t next = 0;
        int depth = 0;
    };

    void note(Problem problem, int httpStatus);
    // A list's entries, as addresses; false when none of them is one.
    bool enter(const Probe& list, int depth);

    std::vector<Frame> stack_;
    std::set<std::string> seen_;  // every address tried, and every list read
    std::size_t tried_ = 0;
    Problem problem_ = Problem::None;
    int httpStatus_ = 0;
};

}  // namespace platform::radio
