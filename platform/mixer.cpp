#include "platform/mixer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::uint32_t kMixerMax = 65535;
// The low bits of the flags say what to query; the high bits only say how the
// handle was given, which does not matter here.
constexpr std::uint32_t kQueryMask = 0xF;
constexpr std::uint32_t kLineActive = 1;

// Handles are never closed by the programs, so a backend lives as long as the
// process; the table owns them and a handle is its index plus one.
struct MixerTable {
    std::mutex lock;
    std::vector<std::unique_ptr<MixerBackend>> backends;
    MixerOpener opener;
};

MixerTable& table()
{
    static MixerTable instance;
    return instance;
}

MixerBackend* lookup(MixerHandle handle)
{
    auto& t = table();
    std::lock_guard guard(t.lock);
    if (handle == 0 || handle > t.backends.size()) return nullptr;
    return t.backends[handle - 1].get();
}

template <std::size_t N>
void copyName(char (&dest)[N], const char* text)
{
    std::memset(dest, 0, N);
    std::strncpy(dest, text, N - 1);
}

}  // namespace

std::uint32_t mixerOpen(MixerHandle* handle, std::uint32_t deviceId, std::uintptr_t, std::uintptr_t, std::uint32_t)
{
    if (handle == nullptr) return MMSYSERR_INVALPARAM;
    auto& t = table();
    MixerOpener opener;
    {
        std::lock_guard guard(t.lock);
        opener = t.opener;
    }
    // Opening may talk to a sound server; do it outside the lock.
    std::unique_ptr<MixerBackend> backend = opener ? opener(deviceId) : openSystemMixer(deviceId);
    if (!backend) return MMSYSERR_BADDEVICEID;
    std::lock_guard guard(t.lock);
    t.backends.push_back(std::move(backend));
    *handle = static_cast<MixerHandle>(t.backends.size());
    return MMSYSERR_NOERROR;
}

std::uint32_t mixerGetLineInfo(MixerHandle mixer, MixerLine* line, std::uint32_t flags)
{
    MixerBackend* backend = lookup(mixer);
    if (backend == nullptr) return MMSYSERR_INVALHANDLE;
    if (line == nullptr || line->cbStruct < sizeof(MixerLine)) return MMSYSERR_INVALPARAM;
    if ((flags & kQueryMask) != MIXER_GETLINEINFOF_COMPONENTTYPE) return MMSYSERR_INVALPARAM;
    if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS || !backend->hasSpeakers())
        return MIXERR_INVALLINE;
    line->dwDestination = 0;
    line->dwSource = 0;
    line->dwLineID = kSpeakersLineId;
    line->fdwLine = kLineActive;
    line->dwUser = 0;
    line->cChannels = 1;
    line->cConnections = 0;
    line->cControls = 1;
    copyName(line->szShortName, "Speakers");
    copyName(line->szName, "Speakers");
    return MMSYSERR_NOERROR;
}

std::uint32_t mixerGetLineControls(MixerHandle mixer, MixerLineControls* controls, std::uint32_t flags)
{
    MixerBackend* backend = lookup(mixer);
    if (backend == nullptr) return MMSYSERR_INVALHANDLE;
    if (controls == nullptr || controls->cbStruct < sizeof(MixerLineControls)) return MMSYSERR_INVALPARAM;
    if ((flags & kQueryMask) != MIXER_GETLINECONTROLSF_ONEBYTYPE) return MMSYSERR_INVALPARAM;
    if (controls->cControls != 1 || controls->cbmxctrl < sizeof(MixerControl) || controls->pamxctrl == nullptr)
        return MMSYSERR_INVALPARAM;
    if (controls->dwLineID != kSpeakersLineId || !backend->hasSpeakers()) return MIXERR_INVALLINE;
    if (controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME) return MIXERR_INVALCONTROL;
    MixerControl& control = *controls->pamxctrl;
    control = MixerControl{};
    control.dwControlID = kVolumeControlId;
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    copyName(control.szShortName, "Volume");
    copyName(control.szName, "Volume");
    control.lMinimum = 0;
    control.lMaximum = static_cast<std::int32_t>(kMixerMax);
    return MMSYSERR_NOERROR;
}

namespace {

// The checks both directions share; zero when the request is well formed.
std::uint32_t checkDetails(MixerBackend* backend, const MixerControlDetails* details, std::uint32_t flags)
{
    if (backend == nullptr) return MMSYSERR_INVALHANDLE;
    if (details == nullptr || details->cbStruct < sizeof(MixerControlDetails)) return MMSYSERR_INVALPARAM;
    if ((flags & kQueryMask) != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALPARAM;
    if (details->dwControlID != kVolumeControlId) return MIXERR_INVALCONTROL;
    if (details->cChannels != 1 || details->cMultipleItems != 0 || details->cbDetails != sizeof(std::uint32_t) ||
        details->paDetails == nullptr)
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace

std::uint32_t mixerGetControlDetails(MixerHandle mixer, MixerControlDetails* details, std::uint32_t flags)
{
    MixerBackend* backend = lookup(mixer);
    if (std::uint32_t error = checkDetails(backend, details, flags)) return error;
    std::uint32_t value = 0;
    if (!backend->readVolume(value)) return MMSYSERR_ERROR;
    // The caller's block need not be aligned for a 32-bit store.
    std::memcpy(details->paDetails, &value, sizeof value);
    return MMSYSERR_NOERROR;
}

std::uint32_t mixerSetControlDetails(MixerHandle mixer, MixerControlDetails* details, std::uint32_t flags)
{
    MixerBackend* backend = lookup(mixer);
    if (std::uint32_t error = checkDetails(backend, details, flags)) return error;
    std::uint32_t value = 0;
    std::memcpy(&value, details->paDetails, sizeof value);
    return backend->writeVolume(value) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

int mixerChangeDescriptor(MixerHandle mixer)
{
    MixerBackend* backend = lookup(mixer);
    return backend == nullptr ? -1 : backend->changeDescriptor();
}

void setMixerOpener(MixerOpener opener)
{
    auto& t = table();
    std::lock_guard guard(t.lock);
    t.opener = std::move(opener);
}

std::unique_ptr<MixerBackend> openSystemMixer(std::uint32_t deviceId)
{
    if (deviceId != 0) return nullptr;
    if (auto pulse = openPulseMixer()) return pulse;
    return openAlsaMixer();
}

// Both directions round half up in exact integer arithmetic. With a norm of
// at least 65535 one mixer step is at least one server step, so a value
// written and read back comes out as it went in.
std::uint32_t mixerToServerVolume(std::uint32_t value, std::uint32_t norm)
{
    const std::uint64_t v = std::min(value, kMixerMax);
    return static_cast<std::uint32_t>((2 * v * norm + kMixerMax) / (2 * std::uint64_t{kMixerMax}));
}

std::uint32_t serverToMixerVolume(std::uint32_t volume, std::uint32_t norm)
{
    if (volume >= norm) return norm == 0 ? 0 : kMixerMax;
    const std::uint64_t v = volume;
    return static_cast<std::uint32_t>((2 * v * kMixerMax + norm) / (2 * std::uint64_t{norm}));
}

}  // namespace platform
