// Reading a drive's directories ahead of a walk. A walk that visits one
// directory at a time spends most of its time waiting on the file system;
// worker threads can open, read and match the directories it will visit next
// while it handles the current one, so that each visit only takes what is
// ready.
//
// The walk predicted is depth first, subdirectories in the order a
// directory search yields them (files.h), directories whose name starts with
// a dot not entered. The workers stay a bounded number of directories ahead
// of the walk; a visit they have not reached yet is read by the walking
// thread itself, unless the directory is a large one (thousands of names):
// that one a worker reads while the walk waits, calling back every few
// milliseconds so that the walking thread can see to other things.
// Destroying the read-ahead stops and joins its workers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One directory as a search of it would have found it (files.h): for each
// pattern, in order, the names of the files it matches; and every
// subdirectory's name, dot names too.
struct DirectoryVisit {
    std::vector<std::vector<std::string>> matches;
    std::vector<std::string> directories;
};

class DirectoryReadAhead {
public:
    // `root` in drive form ("C:", "C:\\dir"); `patterns` are bare wildcards
    // (no `\` or `/`), matched against files as `findFirst(dir + pattern,
    // kFindFiles)` would. `workers` 0 picks one per processor.
    DirectoryReadAhead(std::string_view root, std::vector<std::string> patterns, int workers = 0);
    ~DirectoryReadAhead();
    DirectoryReadAhead(const DirectoryReadAhead&) = delete;
    DirectoryReadAhead& operator=(const DirectoryReadAhead&) = delete;

    // The visit of `dir`, in the form the walk builds it: the root as given,
    // then `parent\name`, each with a trailing `\`. Empty when the directory
    // is outside the predicted walk, was taken already, or could not be
    // read: the walk then searches it as it would without a read-ahead.
    // While it waits for a large directory, `whileWaiting` runs every few
    // milliseconds on the calling thread; its false ends the wait, and the
    // visit comes back empty.
    std::unique_ptr<DirectoryVisit> take(const std::string& dir, const std::function<bool()>& whileWaiting = {});

    // Whether patterns of this form can be read ahead at all.
    static bool canMatch(const std::vector<std::string>& patterns);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
