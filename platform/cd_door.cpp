/*
 * Moves the tray with a single ioctl on the first device node that opens, and turns the outcome
 * into an MCI code.
 */
#include "platform/cd_door.h"

#include "platform/media.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform::media {
namespace {

// Closes the descriptor it holds.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::vector<std::string> driveNodes()
{
    // A chosen drive is the only candidate, with no fallback to the usual nodes.
    if (const char* chosen = std::getenv("ZELKO_CDROM"); chosen && *chosen) return {chosen};
    return {"/dev/cdrom", "/dev/sr0"};
}

}  // namespace

int cdDoor(bool open)
{
    for (const auto& node : driveNodes()) {
        // O_NONBLOCK lets the drive open with no disc in it.
        const Fd fd(::open(node.c_str(), O_RDONLY | O_NONBLOCK));
        if (fd.get() < 0) continue;
        // The first node that opens settles the result, so a refusal is not retried on the next.
        return ioctl(fd.get(), open ? CDROMEJECT : CDROMCLOSETRAY, 0) == 0 ? 0 : MCIERR_HARDWARE;
    }
    return MCIERR_CANNOT_LOAD_DRIVER;
}

}  // namespace platform::media
