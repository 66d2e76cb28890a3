// A file's attribute word and its time, for programs written against a system
// that keeps read-only, hidden, system and archive flags on every file.
//
// Read-only is the owner's write permission. Hidden, system, archive and any
// other flag are kept in the extended attribute `user.DOSATTRIB` as hex text
// ("0x22"), the form file servers on Linux read. A name that starts with a dot
// always reads as hidden; a directory has 16; a plain file with nothing stored
// reads as archive (32). Paths are in drive form (`C:\a.tmp`) or absolute
// native paths; anything else (a relative path, free text) names nothing. The
// last name of a path is never followed when it is a link.
#pragma once

#include <optional>
#include <string>

namespace platform {

constexpr int kAttrReadOnly = 1;
constexpr int kAttrHidden = 2;
constexpr int kAttrSystem = 4;
constexpr int kAttrDirectory = 16;
constexpr int kAttrArchive = 32;

// The attribute word of a plain file or a directory; -1 when the path names
// nothing, a link, or anything else (a pipe, a device), which has no word.
int fileAttributes(const std::string& path);

// Writes the word: the read-only bit through the permissions (setting it takes
// every write permission away, clearing it gives the owner's back), the rest
// into the extended attribute; 16 cannot be changed and is ignored. Parts
// that already hold their value are left untouched. All or nothing: false,
// with the file as it was, when the word cannot be kept whole.
bool setFileAttributes(const std::string& path, int word);

// Local calendar time.
struct FileTime {
    int year, month, day, hour, minute, second;
};

// When the file was made, where the file system records it, else when it was
// last written; empty when the path names nothing.
std::optional<FileTime> fileTime(const std::string& path);

}  // namespace platform
