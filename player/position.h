// The seek slider and the time label following the device, and seeking.
#pragma once

#include <string>

#include "toolkit/toolkit.h"

namespace zelvora {

void positionTick();
void beginSeek();
void endSeek();

// "01:00:00" for 3600 seconds; hours grow past two digits.
std::string timeText(int seconds);

void bindPosition(tk::Window& main);

}  // namespace zelvora
