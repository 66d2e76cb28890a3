// Start-up, the main and about windows, and shutdown.
#pragma once

#include "toolkit/toolkit.h"

namespace brenvik {

tk::Window* startCleaner(tk::Application& app);
int runCleaner(int argc, char** argv);
// What a later start asks for: the main window shown, restored and in front.
void showCleaner();
void bindMainWindow(tk::Window& main);
void exitRoutine();

}  // namespace brenvik
