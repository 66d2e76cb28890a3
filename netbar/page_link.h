// Between the bar's page and the radio: the verbs the page may send (play an
// address, play or pause, stop, volume, star, pick a file, import a list),
// and what the page is told back (the radio's status, what the bar
// remembers, a passing notice). Nothing else of the bar is the page's.
#pragma once

#include <memory>

#include "netbar/bar_state.h"
#include "toolkit/toolkit.h"

namespace nimbrel {

// Offers the verbs to the bar's view; the radio's news reaches the page for
// as long as the bar lives.
void linkPage(tk::Window& bar, std::shared_ptr<BarState> state);
// The bar goes: the radio stops and what changed is saved.
void unlinkPage(BarState& state);

}  // namespace nimbrel
