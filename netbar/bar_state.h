// The bar's program-wide values, one set per bar window, shared by its handlers.
#pragma once

#include <memory>
#include <string>

#include "netbar/memory.h"
#include "platform/radio.h"

namespace nimbrel {

struct BarState {
    BarMemory memory;
    bool memoryChanged = false;  // since it was last saved
    // The radio, opened on the first thing to play; null until then, or
    // when the media engine cannot be loaded.
    std::unique_ptr<platform::radio::Session> radio;
    bool radioTried = false;
    platform::radio::Status shown;  // as the page was last told
    std::string asked;              // the address the user last asked for, as given
};

}  // namespace nimbrel
