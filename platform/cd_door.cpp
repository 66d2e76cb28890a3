/*
 * Moves the tray of the first candidate device node that can be opened, and reports the outcome as
 * an MCI code.
 */
#include "platform/cd_door.h"

#include "platform/media.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform::media {
namespace {

std::vector<std::string> driveNodes()
{
    if (const char* chosen = std::getenv("ZELKO_CDROM"); chosen && *chosen) return {chosen};
    return {"/dev/cdrom", "/dev/sr0"};
}

}  // namespace

int cdDoor(bool open)
{
    for (const auto& node : driveNodes()) {
        // O_NONBLOCK lets the drive open with no disc in it. The first node that opens settles the
        // result.
        const OwnedFd fd(::open(node.c_str(), O_RDONLY | O_NONBLOCK));
        if (fd.get() < 0) continue;
        return ioctl(fd.get(), open ? CDROMEJECT : CDROMCLOSETRAY, 0) == 0 ? 0 : MCIERR_HARDWARE;
    }
    return MCIERR_CANNOT_LOAD_DRIVER;
}

}  // namespace platform::media
