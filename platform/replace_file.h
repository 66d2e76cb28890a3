// Writing whole files: the new bytes take the name only once they are on the disk.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class WriteError {
    None,
    NoAccess,        // the folder or the existing file may not be written
    DiskFull,        // no space left, or over quota or the file size limit
    NoFolder,        // the folder does not exist
    NotAFile,        // the name is a folder, or names no file
    NotRegular,      // the name is a pipe, a device or a socket, which a save must not replace
    ReadOnlyVolume,  // the file system is mounted read-only
    Other,
};

struct WriteResult {
    WriteError error = WriteError::None;
    std::string detail;  // the system's own words, for anything else
    bool ok() const { return error == WriteError::None; }
};

// Replaces the file at `path` (drive form or native) with `bytes`, or leaves
// it as it was: the bytes go to a new file in the same folder, are flushed to
// the disk, and only then take the name, with the old file's owner, group and
// permissions; the folder is flushed after. A link stays a link: the file it
// names gets the bytes. A file that exists but may not be written, a pipe, a
// device or a folder is left alone. Someone else's file that we may write
// cannot be given its owner as a new file and is written over in place,
// once room for the new bytes is there.
WriteResult writeFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace platform
