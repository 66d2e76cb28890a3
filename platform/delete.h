// Deleting files named in drive form (`C:\TEMP\a.tmp`) or as absolute native
// paths.
#pragma once

#include <memory>
#include <string>

namespace platform {

// True when the file is gone because of this call. The path is resolved
// through the drive map and walked folder by folder from the drive's root
// without following a link, so a folder swapped for a link cannot lead the
// deletion out of the drive; the last name is removed as it is (a link, not
// what it points to). Refused: a directory, a read-only file (no write
// permission for its owner), a name that is not there.
bool deleteFile(const std::string& path);

// One run of deletions, as deleteFile does them, that keeps the folder it
// walked to last: deleting many files of one folder walks there once. Hold
// one only for a run that nothing else interrupts.
class FileDeleter {
public:
    FileDeleter();
    ~FileDeleter();
    FileDeleter(const FileDeleter&) = delete;
    FileDeleter& operator=(const FileDeleter&) = delete;

    bool deleteFile(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
