// Deleting files named in drive form (`C:\TEMP\a.tmp`) or as absolute native
// paths.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Many deletions, each as deleteFile does it: the files of one folder in the
// order given, several folders at once on worker threads when there are many.
// `told(i, deleted)` runs on the calling thread for every path in the order
// given, as soon as its outcome and every earlier one are known; until the
// last is told, `meanwhile`, if given, runs there every few milliseconds. A
// short list is deleted on the calling thread alone.
void deleteFiles(const std::vector<std::string>& paths, const std::function<void(std::size_t i, bool deleted)>& told,
                 const std::function<void()>& meanwhile = {});

}  // namespace platform
