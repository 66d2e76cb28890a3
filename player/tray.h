// The tray icon's menu, the skin's close and minimise buttons, and the
// buttons and menu items that start the suite's companion programs.
#pragma once

#include "toolkit/toolkit.h"

namespace zelvora {

void toggleMainWindow();
// Shows the panel wherever it went: back from the tray, restored, in front.
void showMainWindow();
// Starts a companion by its bare command line; a missing one starts nothing.
void startCompanion(const char* commandLine);

void bindTray(tk::Window& main);

}  // namespace zelvora
