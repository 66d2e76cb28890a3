// The CD-ROM drive's tray.
#pragma once

namespace platform::media {

// Opens or closes the tray of the drive named by ZELKO_CDROM, else of
// /dev/cdrom or /dev/sr0. 0, or MCIERR_HARDWARE when the drive refuses,
// MCIERR_CANNOT_LOAD_DRIVER when there is no drive.
int cdDoor(bool open);

}  // namespace platform::media
