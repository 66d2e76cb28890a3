// Start-up, the main window's own events, and shutdown.
#pragma once

#include <string>

#include "toolkit/toolkit.h"

namespace zelvora {

// Entry steps up to loading the main window. Null when there is no mixer: the
// user has been told, nothing was loaded, and the program must end with 0.
// A non-empty start-up file is opened and played on first activation.
tk::Window* startPlayer(tk::Application& app, const std::string& startupFile = {});

// The whole program: start, run the message loop, exit.
int runPlayer(int argc, char** argv);

void bindMainWindow(tk::Window& main);
void exitRoutine();

tk::Window* videoWindow();
tk::Window* playlistWindow();
// A control of the main window, which lives as long as every handler that asks.
tk::Control& mainControl(const char* name);

}  // namespace zelvora
