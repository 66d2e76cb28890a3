// Deleting one file named in drive form (`C:\TEMP\a.tmp`) or as an absolute
// native path.
#pragma once

#include <string>

namespace platform {

// True when the file is gone because of this call. The path is resolved
// through the drive map and walked folder by folder from the drive's root
// without following a link, so a folder swapped for a link cannot lead the
// deletion out of the drive; the last name is removed as it is (a link, not
// what it points to). Refused: a directory, a read-only file (no write
// permission for its owner), a name that is not there.
bool deleteFile(const std::string& path);

}  // namespace platform
