// The system mixer, in the shape of the classic wave-mixer calls, so that a
// build for that system could pass these straight through. On Linux device 0
// is the default sink of the sound server (PulseAudio protocol, which PipeWire
// also serves); without a sound server the ALSA "Master" control; with
// neither, opening fails.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

using MixerHandle = std::uint32_t;

constexpr std::uint32_t MMSYSERR_NOERROR = 0;
constexpr std::uint32_t MMSYSERR_ERROR = 1;
constexpr std::uint32_t MMSYSERR_BADDEVICEID = 2;
constexpr std::uint32_t MMSYSERR_INVALHANDLE = 5;
constexpr std::uint32_t MMSYSERR_INVALPARAM = 11;
constexpr std::uint32_t MIXERR_INVALLINE = 1024;
constexpr std::uint32_t MIXERR_INVALCONTROL = 1025;

constexpr std::uint32_t MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr std::uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
constexpr std::uint32_t MIXER_GETLINEINFOF_COMPONENTTYPE = 3;
constexpr std::uint32_t MIXER_GETLINECONTROLSF_ONEBYTYPE = 2;
constexpr std::uint32_t MIXER_GETCONTROLDETAILSF_VALUE = 0;
constexpr std::uint32_t MIXER_SETCONTROLDETAILSF_VALUE = 0;

// The speakers line and its volume control carry these fixed identifiers.
constexpr std::uint32_t kSpeakersLineId = 0xFFFF0000;
constexpr std::uint32_t kVolumeControlId = 1;

struct MixerLine {
    std::uint32_t cbStruct = sizeof(MixerLine);
    std::uint32_t dwDestination = 0;
    std::uint32_t dwSource = 0;
    std::uint32_t dwLineID = 0;
    std::uint32_t fdwLine = 0;
    std::uint32_t dwUser = 0;
    std::uint32_t dwComponentType = 0;
    std::uint32_t cChannels = 0;
    std::uint32_t cConnections = 0;
    std::uint32_t cControls = 0;
    char szShortName[16] = {};
    char szName[64] = {};
};

struct MixerControl {
    std::uint32_t cbStruct = sizeof(MixerControl);
    std::uint32_t dwControlID = 0;
    std::uint32_t dwControlType = 0;
    std::uint32_t fdwControl = 0;
    std::uint32_t cMultipleItems = 0;
    char szShortName[16] = {};
    char szName[64] = {};
    std::int32_t lMinimum = 0;
    std::int32_t lMaximum = 0;
    std::uint32_t reserved[10] = {};
};

struct MixerLineControls {
    std::uint32_t cbStruct = sizeof(MixerLineControls);
    std::uint32_t dwLineID = 0;
    std::uint32_t dwControlType = 0;
    std::uint32_t cControls = 0;
    std::uint32_t cbmxctrl = 0;
    MixerControl* pamxctrl = nullptr;
};

struct MixerControlDetails {
    std::uint32_t cbStruct = sizeof(MixerControlDetails);
    std::uint32_t dwControlID = 0;
    std::uint32_t cChannels = 0;
    std::uint32_t cMultipleItems = 0;
    std::uint32_t cbDetails = 0;
    void* paDetails = nullptr;  // one 32-bit unsigned value per channel
};

std::uint32_t mixerOpen(MixerHandle* handle, std::uint32_t deviceId, std::uintptr_t callback,
                        std::uintptr_t instance, std::uint32_t flags);
std::uint32_t mixerGetLineInfo(MixerHandle mixer, MixerLine* line, std::uint32_t flags);
std::uint32_t mixerGetLineControls(MixerHandle mixer, MixerLineControls* controls, std::uint32_t flags);
std::uint32_t mixerGetControlDetails(MixerHandle mixer, MixerControlDetails* details, std::uint32_t flags);
std::uint32_t mixerSetControlDetails(MixerHandle mixer, MixerControlDetails* details, std::uint32_t flags);
// The device's change descriptor (see MixerBackend); -1 for a device that
// must be polled, or no device.
int mixerChangeDescriptor(MixerHandle mixer);

// What a mixer device needs to offer: the speakers' volume, 0..65535.
class MixerBackend {
public:
    virtual ~MixerBackend() = default;
    virtual bool hasSpeakers() = 0;
    virtual bool readVolume(std::uint32_t& value) = 0;
    virtual bool writeVolume(std::uint32_t value) = 0;
    virtual std::string name() const = 0;
    // A descriptor that reads ready once the volume may have changed, or the
    // backend wants another read (a reconnect to try); quiet otherwise, after
    // a read. -1 when the backend cannot tell and must be polled.
    virtual int changeDescriptor() { return -1; }
};

// Opens device `deviceId` of the real system (sound server first, then ALSA);
// null when there is none.
std::unique_ptr<MixerBackend> openSystemMixer(std::uint32_t deviceId);

// The two system backends on their own. `server` is a sound server address
// ("unix:/path"); null means the one the environment names (PULSE_SERVER,
// the user's runtime socket). Null when the server does not answer within
// `connectTimeoutMs`, or when the card has no such playback control.
std::unique_ptr<MixerBackend> openPulseMixer(const char* server = nullptr, int connectTimeoutMs = 1000);
std::unique_ptr<MixerBackend> openAlsaMixer(const char* card = "default", const char* control = "Master");

// Tests replace how devices are opened; pass an empty function to restore the system's.
using MixerOpener = std::function<std::unique_ptr<MixerBackend>(std::uint32_t deviceId)>;
void setMixerOpener(MixerOpener opener);

// Volume conversions between the mixer's 0..65535 and a sound server's
// 0..norm scale (norm = 100 %), rounding to the nearest step so that a value
// written reads back unchanged.
std::uint32_t mixerToServerVolume(std::uint32_t value, std::uint32_t norm);
std::uint32_t serverToMixerVolume(std::uint32_t volume, std::uint32_t norm);

}  // namespace platform
