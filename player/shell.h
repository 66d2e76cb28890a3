// Start-up, the main window's own events, and shutdown.
#pragma once

#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace zelvora {

// Entry steps up to loading the main window. Null when there is no mixer: the
// user has been told, nothing was loaded, and the program must end with 0.
// Start-up files join the playlist, and the first is played on first activation.
tk::Window* startPlayer(tk::Application& app, const std::vector<std::string>& startupFiles = {});

// What a later start of the player hands over: its files are added to the
// playlist and the first one plays; with none, the panel shows.
void takeHandOver(const std::vector<std::string>& files);

// The whole program: start, run the message loop, exit.
int runPlayer(int argc, char** argv);

void bindMainWindow(tk::Window& main);
void exitRoutine();

tk::Window* videoWindow();
tk::Window* playlistWindow();
// A control of the main window, which lives as long as every handler that asks.
tk::Control& mainControl(const char* name);

}  // namespace zelvora
