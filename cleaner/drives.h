// The drive list: what folder each letter stands for, and why a scan could
// not search one.
#pragma once

#include <string>

#include "toolkit/toolkit.h"

namespace brenvik {

// Puts in each drive item's tool tip the folder it stands for, "未映射", or
// the folder and why it cannot be searched.
void describeDrives(tk::Window& main);

// For a drive ("D:") that a scan cannot search, the line that says so
// ("D: 未映射"); "" for a drive it can.
std::string driveNote(const std::string& drive);

}  // namespace brenvik
