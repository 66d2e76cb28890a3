// The mixer calls over a memory mixer: what the player sees for each state a
// real device can be in.

#include "platform/mixer.h"
#include "tests/support/memory_mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace platform {
namespace {

constexpr std::uint32_t kPulseNorm = 0x10000;  // the sound server's 100 %
// Value blocks are filled with this before a call. It lies above 65535, the highest mixer volume,
// so no volume that a read stores can be mistaken for it.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// Each test holds the same State object that the backend behind its handle works on. It can
// therefore switch faults on, change the value or read the call counters while the handle stays
// open.
class MixerTest : public ::testing::Test {
protected:
    // The opener stays in force after the test that set it, so it is reset here; otherwise the
    // next test would open its devices through this one's lambda.
    void TearDown() override { setMixerOpener({}); }

    // Device 0 is a memory mixer over `state`; every other device is missing.
    MixerHandle openMemory(std::shared_ptr<MemoryMixer::State> s) {
        // The lambda holds its own reference to the state. A second call to openMemory replaces
        // the opener for later opens, while handles opened earlier stay on their own state.
        setMixerOpener([s](std::uint32_t id) -> std::unique_ptr<MixerBackend> {
            if (id != 0) return nullptr;
            return std::make_unique<MemoryMixer>(s);
        });
        MixerHandle h = 0;
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void. After a failed open the test therefore runs on with handle 0.
        EXPECT_EQ(mixerOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
        EXPECT_NE(h, 0u);
        return h;
    }

    // Builds a request the mixer accepts; tests then spoil one field of it. Only the pointer to
    // `control` is stored, so the control has to outlive every call made with the result.
    static MixerLineControls volumeQuery(MixerControl* control) {
        MixerLineControls lc;
        lc.dwLineID = kSpeakersLineId;
        lc.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        lc.cControls = 1;
        lc.cbmxctrl = sizeof(MixerControl);
        lc.pamxctrl = control;
        return lc;
    }

    // The result points at the caller's variable and holds no value itself. One details block can
    // thus serve a set and then a get, with the variable changed in between.
    static MixerControlDetails volumeDetails(std::uint32_t* value) {
        MixerControlDetails d;
        d.dwControlID = kVolumeControlId;
        d.cChannels = 1;
        d.cbDetails = sizeof(std::uint32_t);
        d.paDetails = value;
        return d;
    }

    // gtest builds a new fixture object for each test, so flags, value and counters start afresh
    // every time.
    std::shared_ptr<MemoryMixer::State> state = std::make_shared<MemoryMixer::State>();
};

TEST_F(MixerTest, OpenFailsWithoutDevice) {
    setMixerOpener([](std::uint32_t) { return std::unique_ptr<MixerBackend>(); });
    // An arbitrary non-zero number, to show that a failed open leaves the caller's handle as it
    // was.
    MixerHandle h = 77;
    EXPECT_EQ(mixerOpen(&h, 0, 0, 0, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(h, 77u);
    // The opener still supplies no device here, so this also pins down that a null handle pointer
    // is reported ahead of the missing device.
    EXPECT_EQ(mixerOpen(nullptr, 0, 0, 0, 0), MMSYSERR_INVALPARAM);

    // The system has only device 0; other ids never reach a backend.
    EXPECT_EQ(openSystemMixer(1), nullptr);
    setMixerOpener({});
    EXPECT_EQ(mixerOpen(&h, 3, 0, 0, 0), MMSYSERR_BADDEVICEID);
}

TEST_F(MixerTest, SpeakersLineAndVolumeControlAreDescribed) {
    const MixerHandle h = openMemory(state);

    MixerLine line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    ASSERT_EQ(mixerGetLineInfo(h, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
    EXPECT_EQ(line.dwLineID, kSpeakersLineId);
    EXPECT_EQ(line.cChannels, 1u);
    EXPECT_EQ(line.cControls, 1u);
    EXPECT_STREQ(line.szName, "Speakers");
    EXPECT_STREQ(line.szShortName, "Speakers");

    MixerControl control;
    // Preset to a wrong value so that the 65535 expected below can only have come from the call.
    control.lMaximum = -1;
    MixerLineControls lc = volumeQuery(&control);
    lc.dwLineID = line.dwLineID;  // the id the line query gave
    ASSERT_EQ(mixerGetLineControls(h, &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_NOERROR);
    EXPECT_EQ(control.dwControlID, kVolumeControlId);
    EXPECT_EQ(control.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(control.lMinimum, 0);
    EXPECT_EQ(control.lMaximum, 65535);
    EXPECT_STREQ(control.szName, "Volume");

    // Malformed requests for the control are refused, not half-filled.
    struct Case {
        const char* what;
        void (*spoil)(MixerLineControls&);
        std::uint32_t expected;
    } cases[] = {
        {"other line", [](MixerLineControls& c) { c.dwLineID = 0; }, MIXERR_INVALLINE},
        {"mute type", [](MixerLineControls& c) { c.dwControlType = 0x20010002; }, MIXERR_INVALCONTROL},
        {"two controls", [](MixerLineControls& c) { c.cControls = 2; }, MMSYSERR_INVALPARAM},
        {"short block", [](MixerLineControls& c) { c.cbmxctrl = sizeof(MixerControl) - 1; }, MMSYSERR_INVALPARAM},
        {"no block", [](MixerLineControls& c) { c.pamxctrl = nullptr; }, MMSYSERR_INVALPARAM},
    };
    for (const Case& c : cases) {
        MixerControl fresh;
        // Each case starts from the request that has just succeeded and changes one field, so the
        // error code can be put down to that field alone.
        MixerLineControls bad = lc;
        // Has to come before spoil(), or the "no block" case would have its null pointer
        // overwritten.
        bad.pamxctrl = &fresh;
        c.spoil(bad);
        EXPECT_EQ(mixerGetLineControls(h, &bad, MIXER_GETLINECONTROLSF_ONEBYTYPE), c.expected) << c.what;
        EXPECT_EQ(fresh.dwControlID, 0u) << c.what;
    }
}

TEST_F(MixerTest, LineMissing) {
    state->speakers = false;
    const MixerHandle h = openMemory(state);
    MixerLine line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    EXPECT_EQ(mixerGetLineInfo(h, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MIXERR_INVALLINE);
    EXPECT_EQ(line.dwLineID, 0u);

    MixerControl control;
    MixerLineControls lc = volumeQuery(&control);
    EXPECT_EQ(mixerGetLineControls(h, &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE), MIXERR_INVALLINE);

    // A device with speakers still has no other kind of destination.
    state->speakers = true;
    line.dwComponentType = 8;  // headphones
    EXPECT_EQ(mixerGetLineInfo(h, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MIXERR_INVALLINE);
}

TEST_F(MixerTest, ValuesPassThroughUnchanged) {
    const MixerHandle h = openMemory(state);
    for (std::uint32_t v : {0u, 1u, 12345u, 40001u, 65535u}) {
        std::uint32_t block = v;
        MixerControlDetails d = volumeDetails(&block);
        ASSERT_EQ(mixerSetControlDetails(h, &d, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
        EXPECT_EQ(state->value, v);
        // Flipping the lowest bit always gives a different value that is still within 0 to 65535:
        // 12345 becomes 12344, 65535 becomes 65534. A read that returned the last value set,
        // rather than asking the device, would fail.
        state->value = v ^ 1;  // something the device changed behind our back
        block = kUntouched;
        ASSERT_EQ(mixerGetControlDetails(h, &d, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
        EXPECT_EQ(block, v ^ 1);
    }
}

TEST_F(MixerTest, HandlesKeepTheirOwnDevice) {
    auto other = std::make_shared<MemoryMixer::State>();
    const MixerHandle a = openMemory(state);
    const MixerHandle b = openMemory(other);
    ASSERT_NE(a, b);
    state->value = 100;
    other->value = 200;
    std::uint32_t block = 0;
    // The same details block is used for both handles, so only the handle can decide which device
    // answers.
    MixerControlDetails d = volumeDetails(&block);
    ASSERT_EQ(mixerGetControlDetails(a, &d, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(block, 100u);
    ASSERT_EQ(mixerGetControlDetails(b, &d, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(block, 200u);
}

TEST_F(MixerTest, MalformedDetailsNeverReachTheDevice) {
    const MixerHandle h = openMemory(state);
    struct Case {
        const char* what;
        void (*spoil)(MixerControlDetails&);
        std::uint32_t expected;
    } cases[] = {
        {"control id mismatch", [](MixerControlDetails& d) { d.dwControlID = kVolumeControlId + 1; },
         MIXERR_INVALCONTROL},
        {"two channels", [](MixerControlDetails& d) { d.cChannels = 2; }, MMSYSERR_INVALPARAM},
        {"16-bit value", [](MixerControlDetails& d) { d.cbDetails = 2; }, MMSYSERR_INVALPARAM},
        {"no value block", [](MixerControlDetails& d) { d.paDetails = nullptr; }, MMSYSERR_INVALPARAM},
        {"list items", [](MixerControlDetails& d) { d.cMultipleItems = 2; }, MMSYSERR_INVALPARAM},
    };
    for (const Case& c : cases) {
        std::uint32_t block = kUntouched;
        MixerControlDetails d = volumeDetails(&block);
        c.spoil(d);
        EXPECT_EQ(mixerGetControlDetails(h, &d, MIXER_GETCONTROLDETAILSF_VALUE), c.expected) << c.what;
        EXPECT_EQ(mixerSetControlDetails(h, &d, MIXER_SETCONTROLDETAILSF_VALUE), c.expected) << c.what;
        EXPECT_EQ(block, kUntouched) << c.what;
    }
    // The error codes alone would not show where a request was stopped; the zero counters show
    // that none of the ten calls got as far as the backend.
    EXPECT_EQ(state->reads, 0);
    EXPECT_EQ(state->writes, 0);
    EXPECT_EQ(state->value, 0u);
}

TEST_F(MixerTest, FailingDeviceGivesErrorAndLeavesTheBlock) {
    const MixerHandle h = openMemory(state);
    state->value = 500;
    state->failReads = true;
    state->failWrites = true;
    std::uint32_t block = kUntouched;
    MixerControlDetails d = volumeDetails(&block);
    EXPECT_NE(mixerGetControlDetails(h, &d, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(block, kUntouched);
    block = 9;
    EXPECT_NE(mixerSetControlDetails(h, &d, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(state->value, 500u);
    // A failed attempt is counted too, so exactly one each means that the mixer neither skipped
    // the device nor tried again.
    EXPECT_EQ(state->reads, 1);
    EXPECT_EQ(state->writes, 1);

    // The server comes back: the same handle works again.
    state->failReads = false;
    state->failWrites = false;
    // `d` still points at `block`, which holds the 9 from the failed write, so this call sends 9.
    EXPECT_EQ(mixerSetControlDetails(h, &d, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    block = kUntouched;
    EXPECT_EQ(mixerGetControlDetails(h, &d, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    EXPECT_EQ(block, 9u);
}

TEST_F(MixerTest, InvalidHandles) {
    const MixerHandle valid = openMemory(state);
    // Zero is never given out, as openMemory checks, and valid + 1000 is a non-zero number that no
    // open has returned.
    for (MixerHandle h : {MixerHandle{0}, MixerHandle{valid + 1000}}) {
        MixerLine line;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
        EXPECT_EQ(mixerGetLineInfo(h, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_INVALHANDLE);
        MixerControl control;
        MixerLineControls lc = volumeQuery(&control);
        EXPECT_EQ(mixerGetLineControls(h, &lc, MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_INVALHANDLE);
        std::uint32_t block = kUntouched;
        MixerControlDetails d = volumeDetails(&block);
        EXPECT_EQ(mixerGetControlDetails(h, &d, 0), MMSYSERR_INVALHANDLE);
        EXPECT_EQ(mixerSetControlDetails(h, &d, 0), MMSYSERR_INVALHANDLE);
        EXPECT_EQ(block, kUntouched);
    }
    EXPECT_EQ(state->reads + state->writes, 0);
}

TEST(MixerVolumeConversion, RoundsToNearestStep) {
    struct Case {
        // `server` is the expected result of converting `mixer`, and `back` that of converting
        // `server` again. They differ on coarse scales: with a norm of 100, 32767 gives 49.9992,
        // rounded to 50, and 50 gives 32767.5, rounded up to 32768.
        std::uint32_t mixer, norm, server, back;
    } cases[] = {
        {0, kPulseNorm, 0, 0},
        {1, kPulseNorm, 1, 1},
        {32767, kPulseNorm, 32767, 32767},  // 32767.49999: down
        {32768, kPulseNorm, 32769, 32768},  // 32768.50001: up
        {65534, kPulseNorm, 65535, 65534},
        {65535, kPulseNorm, 65536, 65535},
        {70000, kPulseNorm, 65536, 65535},  // beyond the top is the top
        {32767, 100, 50, 32768},            // coarse server scales round too
        {32767, 65535, 32767, 32767},       // equal scales are the identity
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mixerToServerVolume(c.mixer, c.norm), c.server) << c.mixer << " on " << c.norm;
        EXPECT_EQ(serverToMixerVolume(c.server, c.norm), c.back) << c.server << " on " << c.norm;
    }
    // Above 100 % reads as full volume.
    EXPECT_EQ(serverToMixerVolume(kPulseNorm * 3 / 2, kPulseNorm), 65535u);
    // The largest input also guards against overflow: multiplied by 65535 it no longer fits in 32
    // bits, and a wrapped product could read as a low volume.
    EXPECT_EQ(serverToMixerVolume(0xFFFFFFFFu, kPulseNorm), 65535u);
}

// The server scale has 65537 steps for 65536 mixer values, so a lossless round trip is possible
// with one step left over. Values up to 32767 map to themselves and those from 32768 on to v + 1,
// which leaves step 32768 unused.
TEST(MixerVolumeConversion, EveryValueReadsBackUnchanged) {
    std::uint32_t previous = 0;
    for (std::uint32_t v = 0; v <= 65535; ++v) {
        const std::uint32_t server = mixerToServerVolume(v, kPulseNorm);
        ASSERT_LE(server, kPulseNorm) << v;
        ASSERT_EQ(serverToMixerVolume(server, kPulseNorm), v);
        // Zero maps to 0, which is also the starting value of `previous`, so the strict comparison
        // can only begin at 1.
        if (v > 0) {
            ASSERT_GT(server, previous) << v;
        }
        previous = server;
    }
}

}  // namespace
}  // namespace platform
