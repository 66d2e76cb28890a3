/*
 * Reads a playlist file into memory, classifies it by content and name, and returns its entries
 * with their addresses resolved against the file's own. Each failure sets a ListFileProblem and
 * leaves the entries empty.
 */
#include "platform/playlist_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/stream_address.h"
#include "platform/unique_fd.h"

namespace platform::radio {

namespace {

// The whole of a regular file of at most kMaxPlaylistBytes; a pipe or a
// device could hold the reader forever.
ListFileProblem readBounded(const std::string& path, std::string& bytes)
{
    // O_NONBLOCK keeps the open itself from waiting on a pipe with no writer. The type is then
    // checked on the open descriptor, so it describes the very file that is read.
    const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ListFileProblem::Unreadable;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxPlaylistBytes) return ListFileProblem::TooLarge;
    // One byte beyond the limit is enough to notice a file that grew after its size was checked.
    bytes.resize(kMaxPlaylistBytes + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) return ListFileProblem::Unreadable;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return got > kMaxPlaylistBytes ? ListFileProblem::TooLarge : ListFileProblem::None;
}

}  // namespace

ListFile readPlaylistFile(const std::string& path)
{
    ListFile list;
    std::string bytes;
    if ((list.problem = readBounded(path, bytes)) != ListFileProblem::None) return list;
    const ContentKind kind = refineWithBody(classifyContent("", bytes, path), bytes);
    if (!isPlaylist(kind)) {  // an HTTP live stream's list is a stream, not a list of them
        list.problem = ListFileProblem::NotAList;
        return list;
    }
    const Address base = fileAddress(path);
    for (PlaylistEntry& entry : parsePlaylist(kind, bytes)) {
        const AddressResult resolved = resolveEntry(base, entry.location);
        // One entry that cannot be resolved does not spoil the rest; the list counts as Empty only
        // when none is left.
        if (!resolved.address) continue;
        entry.location = resolved.address->text();
        list.entries.push_back(std::move(entry));
    }
    if (list.entries.empty()) list.problem = ListFileProblem::Empty;
    return list;
}

}  // namespace platform::radio
