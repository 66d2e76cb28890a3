// The cleaner's program-wide values, under the names the handlers use.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace brenvik {

// The standard kinds of junk, one item of the types list each.
inline constexpr std::size_t kJunkKindCount = 23;
// The pattern table's room; the standard kinds fill its first slots.
inline constexpr std::size_t kPatternSlots = 50;

struct CleanerState {
    std::array<std::string, kPatternSlots> junkPatterns;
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

// The kinds in slot order, the order the scan searches them in.
extern const std::array<JunkKind, kJunkKindCount> kJunkKinds;

}  // namespace brenvik
