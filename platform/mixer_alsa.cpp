// Device 0 without a sound server: a card's playback volume control, with its
// own range stretched onto 0..65535.

#include "platform/mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

struct MixerDeleter {
    void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
struct SelemIdDeleter {
    void operator()(snd_mixer_selem_id_t* id) const { snd_mixer_selem_id_free(id); }
};

// One simple mixer element behind the backend interface. It keeps the default changeDescriptor of
// -1, so callers have to poll it for changes.
class AlsaMixer : public MixerBackend {
public:
    AlsaMixer(std::unique_ptr<snd_mixer_t, MixerDeleter> mixer, snd_mixer_elem_t* elem, long min, long max)
        : mixer_(std::move(mixer)), elem_(elem), min_(min), max_(max)
    {}

    bool hasSpeakers() override { return true; }

    bool readVolume(std::uint32_t& value) override
    {
        std::lock_guard guard(lock_);
        // Pick up changes made by other programs since the last look.
        if (snd_mixer_handle_events(mixer_.get()) < 0) return false;
        long sum = 0;
        int channels = 0;
        for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
            const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
            if (!snd_mixer_selem_has_playback_channel(elem_, channel)) continue;
            long v = 0;
            if (snd_mixer_selem_get_playback_volume(elem_, channel, &v) < 0) return false;
            sum += v;
            ++channels;
        }
        if (channels == 0) return false;
        // Averages the channels to the nearest step, then counts from the control's minimum. With
        // a range of 0..87 and channels at 40 and 41, (81 + 1) / 2 gives 41, reported as 30884.
        // The clamp keeps a reading outside the stated range from turning into a huge unsigned
        // offset.
        const long offset = std::clamp((sum + channels / 2) / channels - min_, 0L, static_cast<long>(range()));
        value = serverToMixerVolume(static_cast<std::uint32_t>(offset), range());
        return true;
    }

    bool writeVolume(std::uint32_t value) override
    {
        std::lock_guard guard(lock_);
        // The reverse mapping: 32768 on a 0..87 control becomes step 44. Values above 65535 are
        // capped in the conversion.
        const long raw = min_ + mixerToServerVolume(value, range());
        // Every channel gets the same level, so a balance set elsewhere is lost.
        return snd_mixer_selem_set_playback_volume_all(elem_, raw) >= 0;
    }

    std::string name() const override { return "alsa"; }

private:
    // The control's own steps above its minimum, as a sound server's scale.
    std::uint32_t range() const { return static_cast<std::uint32_t>(max_ - min_); }

    // Serialises reads and writes, since both use the same mixer handle and callers may hold the
    // backend on several threads.
    std::mutex lock_;
    std::unique_ptr<snd_mixer_t, MixerDeleter> mixer_;
    snd_mixer_elem_t* elem_;  // owned by mixer_
    long min_;
    long max_;
};

}  // namespace

std::unique_ptr<MixerBackend> openAlsaMixer(const char* card, const char* control)
{
    snd_mixer_t* raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0) return nullptr;
    // Owned from here on, so each early return below closes the handle.
    std::unique_ptr<snd_mixer_t, MixerDeleter> mixer(raw);
    if (snd_mixer_attach(mixer.get(), card) < 0) return nullptr;
    if (snd_mixer_selem_register(mixer.get(), nullptr, nullptr) < 0) return nullptr;
    if (snd_mixer_load(mixer.get()) < 0) return nullptr;

    snd_mixer_selem_id_t* rawId = nullptr;
    if (snd_mixer_selem_id_malloc(&rawId) < 0) return nullptr;
    std::unique_ptr<snd_mixer_selem_id_t, SelemIdDeleter> id(rawId);
    snd_mixer_selem_id_set_index(id.get(), 0);
    snd_mixer_selem_id_set_name(id.get(), control);
    // The element belongs to the mixer and is valid only while that stays open; the id is needed
    // just for this search.
    snd_mixer_elem_t* elem = snd_mixer_find_selem(mixer.get(), id.get());
    if (elem == nullptr || !snd_mixer_selem_has_playback_volume(elem)) return nullptr;

    long min = 0;
    long max = 0;
    // Refusing an empty range guarantees range() is at least 1, which the conversions divide by.
    if (snd_mixer_selem_get_playback_volume_range(elem, &min, &max) < 0 || max <= min) return nullptr;
    return std::make_unique<AlsaMixer>(std::move(mixer), elem, min, max);
}

}  // namespace platform
