// The standard-types list on the options page: its ticks choose which kinds
// of junk the scan searches.
#pragma once

#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace brenvik {

// Fills the pattern table, ticks every type and says in each item's tool tip
// what it searches.
void setUpJunkTypes(tk::Window& main);

// The patterns of the ticked types, in table order.
std::vector<std::string> tickedPatterns(tk::Window& main);

}  // namespace brenvik
