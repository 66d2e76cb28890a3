// The speaker volume on the vertical slider, through the system mixer.
#pragma once

#include <cstdint>

#include "platform/mixer.h"
#include "toolkit/toolkit.h"

namespace zelvora {

// Opens mixer device 0 and fetches its speaker volume control. On failure it
// tells the user and answers false: the program must then end.
bool openVolumeMixer();
platform::MixerControl findLineControl(platform::MixerHandle mixer, std::uint32_t componentType,
                                       std::uint32_t controlType);
std::int32_t getVolume();
bool setVolume(std::int32_t value);

// The slider runs 0 (top, loudest) to 32767 (bottom, silent).
int sliderFromVolume(std::int32_t value);
std::int32_t volumeFromSlider(int position);

// Slider moves write the mixer; the 100 ms timer moves the slider, woken by
// the mixer's changes where it tells of them.
void bindVolume(tk::Window& main);

}  // namespace zelvora
