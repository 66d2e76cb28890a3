/*
 * Links the speaker level of the system mixer with a slider in both directions. openVolumeMixer
 * has to succeed first: it stores the mixer handle and the control's description in state(), and
 * later reads and writes take both from there. Slider moves are converted and written to the
 * mixer, while a timer tick reads the level back and moves the slider to it.
 */
#include "player/volume.h"

#include "player/forms.h"
#include "player/state.h"

namespace zelvora {

using namespace platform;

bool openVolumeMixer()
{
    auto& s = state();
    if (mixerOpen(&s.mixerHandle, 0, 0, 0, 0) != MMSYSERR_NOERROR) {
        tk::messageBox("不能打开混频器（mixer）", tk::MbErrorOk, "音量控制");
        return false;
    }
    s.volumeControl = findLineControl(s.mixerHandle, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERCONTROL_CONTROLTYPE_VOLUME);
    return true;
}

// A result whose cbStruct is 0 means that no line of this type was found; its other fields are
// then zero as well.
MixerControl findLineControl(MixerHandle mixer, std::uint32_t componentType, std::uint32_t controlType)
{
    MixerControl control{};
    control.cbStruct = 0;
    MixerLine line{};
    line.dwComponentType = componentType;
    if (mixerGetLineInfo(mixer, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR) return control;

    control.cbStruct = sizeof(MixerControl);
    MixerControl block{};
    block.cbStruct = 0;  // the mixer fills it; nothing is trusted until the call succeeds
    MixerLineControls query{};
    query.dwLineID = line.dwLineID;
    query.dwControlType = controlType;
    query.cControls = 1;
    query.cbmxctrl = sizeof(MixerControl);
    query.pamxctrl = &block;
    if (mixerGetLineControls(mixer, &query, MIXER_GETLINECONTROLSF_ONEBYTYPE) == MMSYSERR_NOERROR) control = block;
    return control;
}

namespace {
// The returned struct points at value, so the caller's variable has to outlive the mixer call.
// With one channel entry the level applies to the whole line.
MixerControlDetails detailsFor(std::uint32_t& value)
{
    MixerControlDetails details{};
    details.dwControlID = state().volumeControl.dwControlID;
    details.cChannels = 1;
    details.cMultipleItems = 0;
    details.cbDetails = sizeof(std::uint32_t);
    details.paDetails = &value;
    return details;
}
}  // namespace

std::int32_t getVolume()
{
    std::uint32_t value = 0;  // stays 0 when the read fails
    MixerControlDetails details = detailsFor(value);
    mixerGetControlDetails(state().mixerHandle, &details, MIXER_GETCONTROLDETAILSF_VALUE);
    return static_cast<std::int32_t>(value);
}

bool setVolume(std::int32_t value)
{
    std::uint32_t raw = static_cast<std::uint32_t>(value);
    MixerControlDetails details = detailsFor(raw);
    return mixerSetControlDetails(state().mixerHandle, &details, MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
}

// The scale is inverted: level 65535 halves to 32767 and gives position 0, while level 0 gives
// 32767.
int sliderFromVolume(std::int32_t value)
{
    return 32767 - value / 2;  // C++ division truncates toward zero, as the mapping asks
}

std::int32_t volumeFromSlider(int position)
{
    // Position 0 gives 65534, so a trip through the slider turns an odd level into the even one
    // below it.
    return static_cast<std::int32_t>((32767.0 - position) * 2);
}

void bindVolume(tk::Window& main)
{
    tk::Control& slider = main.control(ctl::kVolumeSlider);
    slider.onPositionChanged([&slider] { setVolume(volumeFromSlider(slider.position())); });
    main.control(ctl::kVolumeTimer).onTick([&slider] { slider.setPosition(sliderFromVolume(getVolume())); });
    // Between the mixer's changes the tick has nothing to read: it sleeps.
    tk::wakeTimerOn(main.control(ctl::kVolumeTimer), mixerChangeDescriptor(state().mixerHandle));
}

}  // namespace zelvora
