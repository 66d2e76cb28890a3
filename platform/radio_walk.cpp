/*
 * Walks nested playlists depth first, with a stack of frames in place of recursion, so that next()
 * can hand out one stream and later go on behind it. Entering a list pushes a frame and an
 * exhausted one is popped. Entries that lead nowhere are skipped, and note() keeps only the first
 * reason.
 */
#include "platform/radio_walk.h"

namespace platform::radio {

Walk::Walk(const Address& start) { stack_.push_back({{{start, {}}}, 0, 0}); }

void Walk::note(Problem problem, int httpStatus)
{
    if (problem_ != Problem::None) return;
    problem_ = problem;
    httpStatus_ = httpStatus;
}

bool Walk::enter(const Probe& list, int depth)
{
    Frame frame{{}, 0, depth};
    for (const PlaylistEntry& e : parsePlaylist(list.kind, list.body)) {
        AddressResult r = resolveEntry(list.address, e.location);
        if (r.address)
            frame.entries.push_back({std::move(*r.address), e.title});
        else if (r.problem != AddressProblem::Empty)
            note(Problem::Unsupported, 0);
    }
    if (frame.entries.empty()) return false;
    stack_.push_back(std::move(frame));
    return true;
}

std::optional<Leaf> Walk::next(const ProbeFunction& probe, const std::function<bool()>& cancelled)
{
    while (!stack_.empty()) {
        Frame& frame = stack_.back();
        if (frame.next == frame.entries.size()) {
            stack_.pop_back();
            continue;
        }
        // Copied, as is the depth: enter() pushes onto stack_, which may move the frames and leave
        // the reference dangling.
        const Entry entry = frame.entries[frame.next++];
        const int depth = frame.depth;
        // The same address twice is a list that leads back to itself, or a
        // station listed again: neither is worth a second try.
        if (!seen_.insert(entry.address.text()).second) {
            note(Problem::PlaylistLoop, 0);
            continue;
        }
        // Compared before it rises: with a limit of 3, the fourth new address ends the walk.
        // Repeats are not counted.
        if (tried_++ == kMaxPlaylistEntries) return std::nullopt;
        if (cancelled()) return std::nullopt;
        Probe found = probe(entry.address);
        if (found.problem != Problem::None) {
            note(found.problem, found.httpStatus);
            continue;
        }
        if (found.kind == ContentKind::Text) {
            note(Problem::NotAudio, found.httpStatus);
            continue;
        }
        if (!isPlaylist(found.kind)) return Leaf{entry.address, entry.title, std::move(found)};
        // A list reached under another name (a redirect) is still the same list.
        if (found.address != entry.address && !seen_.insert(found.address.text()).second) {
            note(Problem::PlaylistLoop, 0);
            continue;
        }
        // The start has depth 0, so lists found at depths 0, 1 and 2 are read and one at 3 is
        // refused.
        if (depth == kMaxListDepth) {
            note(Problem::PlaylistTooDeep, 0);
            continue;
        }
        if (!enter(found, depth + 1)) note(Problem::PlaylistEmpty, 0);
    }
    return std::nullopt;
}

}  // namespace platform::radio
