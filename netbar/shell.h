// Start-up, the bar's buttons and the end of the program.
#pragma once

#include "toolkit/toolkit.h"

namespace nimbrel {

void bindBar(tk::Window& bar);
// Loads the bar; the HTML view must have been enabled.
tk::Window* startBar();
int runBar(int argc, char** argv);
// What a later start asks for: the bar shown, restored, down from the edge and in front.
void showBar();

}  // namespace nimbrel
