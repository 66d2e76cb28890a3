#include "tests/support/memory_mixer.h"

namespace platform {

// Values pass through untouched, out-of-range ones too, so a test sees
// exactly what the caller wrote.
bool MemoryMixer::readVolume(std::uint32_t& value) {
    ++state_->reads;
    if (state_->failReads) return false;
    value = state_->value;
    return true;
}

bool MemoryMixer::writeVolume(std::uint32_t value) {
    ++state_->writes;
    if (state_->failWrites) return false;
    state_->value = value;
    return true;
}

}  // namespace platform
