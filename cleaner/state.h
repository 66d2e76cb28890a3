// The cleaner's program-wide values, under the names the handlers use.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace brenvik {

struct CleanerState {
    std::array<std::string, 50> junkPatterns;  // slots 0..22 filled by the main window
    int stopRequested = 0;
    int driveTicked = 0;
    std::string lastLogLine;
    bool readAhead = true;  // the scan reads directories ahead on worker threads
    // What the last scan could not search: one line per ticked drive that
    // names no folder it can read ("D: 未映射").
    std::vector<std::string> driveNotes;
};

CleanerState& state();

// One kind of junk: the pattern its table slot searches, and the item of the
// standard-types list (counted from 0) whose tick turns that search on. Three
// items show another spelling of their kind than the slot searches ("*.chk"
// stands for "chk.*", "*.xlk" for "*.xlx", "*.??~" for "~hh").
struct JunkKind {
    const char* pattern;
    int typeItem;
};

// The 23 kinds in slot order, the order the scan searches them in.
extern const std::array<JunkKind, 23> kJunkKinds;

}  // namespace brenvik
