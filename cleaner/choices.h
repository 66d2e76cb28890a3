// The choices the cleaner keeps from one run to the next, in
// brenvik.choices in the config folder: which standard types are ticked,
// and which drives.
#pragma once

#include "toolkit/toolkit.h"

namespace brenvik {

// Once the main window has set up its lists.
void recallChoices(tk::Window& main);
// When the main window goes.
void rememberChoices(tk::Window& main);

}  // namespace brenvik
