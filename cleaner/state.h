// The cleaner's program-wide values, under the names the handlers use.
#pragma once

#include <array>
#include <string>

namespace brenvik {

struct CleanerState {
    std::array<std::string, 50> junkPatterns;  // slots 0..22 filled by the main window
    int stopRequested = 0;
    int driveTicked = 0;
    std::string lastLogLine;
    bool readAhead = true;  // the scan reads directories ahead on worker threads
};

CleanerState& state();

// The 23 wildcard patterns the scan searches, in slot order.
extern const std::array<const char*, 23> kJunkPatterns;

}  // namespace brenvik
