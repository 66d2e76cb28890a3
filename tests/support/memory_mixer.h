// A mixer in memory for tests: no device, a device without speakers, any
// value (odd ones too), failing reads or writes, a server that goes away.
#pragma once

#include <memory>

#include "platform/mixer.h"

namespace platform {

class MemoryMixer : public MixerBackend {
public:
    struct State {
        bool speakers = true;
        bool failReads = false;
        bool failWrites = false;
        std::uint32_t value = 0;
        int reads = 0;
        int writes = 0;
    };
    explicit MemoryMixer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool hasSpeakers() override { return state_->speakers; }
    bool readVolume(std::uint32_t& value) override;
    bool writeVolume(std::uint32_t value) override;
    std::string name() const override { return "memory"; }

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
