/*
 * Moves the seek slider and time label along with the device, and turns a drag of the slider into
 * a seek. The timer calls positionTick, while a press and release on the slider call beginSeek and
 * endSeek. The timer stands still between those two, so a tick cannot pull the slider away from
 * the user's hand.
 */
#include "player/position.h"

#include <cmath>

#include "platform/media.h"
#include "player/forms.h"
#include "player/shell.h"
#include "player/playback.h"
#include "player/state.h"

namespace zelvora {

namespace {

tk::Control& control(const char* name) { return mainControl(name); }

bool isZero(double v) { return std::fabs(v) <= 1e-7; }

std::string twoDigits(long long v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

}  // namespace

std::string timeText(int seconds)
{
    const Clock c = splitSeconds(seconds);
    return twoDigits(c.hours) + ":" + twoDigits(c.minutes) + ":" + twoDigits(c.seconds);
}

void positionTick()
{
    auto& s = state();
    const double position = replyNumber(mciQuery("status MCI position", s.lastMciResult));
    const auto length = static_cast<double>(s.lengthFrames);
    if (!isZero(length)) {
        // At frame 750 of 3000 in a file of 120000 ms, the slider goes to 500 and the label shows
        // 00:00:30.
        control(ctl::kSeekSlider).setPosition(static_cast<int>(position * 2000.0 / length));
        s.positionSeconds = static_cast<int>(position * static_cast<double>(s.lengthMs) / length / 1000.0);
        control(ctl::kPositionLabel).setCaption(timeText(s.positionSeconds));
    }
    // closeMedia also tells the playback listener, which is how a running sequence reaches its
    // next entry.
    if (std::fabs(position - length) <= 1e-7) closeMedia();
}

void beginSeek()
{
    control(ctl::kPositionTimer).setInterval(0);
    platform::mciSendString("pause MCI", nullptr, 0, 0);
}

void endSeek()
{
    auto& s = state();
    tk::Control& slider = control(ctl::kSeekSlider);
    const int v = slider.position();
    if (v >= 2000) {
        slider.setPosition(1999);
    } else {
        // The reverse of the tick's scaling: 500 on the slider is frame 750 of 3000.
        const long long n = std::llround(v * static_cast<double>(s.lengthFrames) / 2000.0);
        s.lastMciResult = platform::mciSendString("seek MCI to " + std::to_string(n), nullptr, 0, 0);
    }
    control(ctl::kPositionTimer).setInterval(500);
    // beginSeek leaves the playing flag alone, so a file that was paused stays paused at its new
    // place.
    if (s.playing == Playing::Yes) platform::mciSendString("play MCI", nullptr, 0, 0);
}

void bindPosition(tk::Window& main)
{
    main.control(ctl::kPositionTimer).onTick(positionTick);
    main.control(ctl::kSeekSlider).onLeftButtonDown([](const tk::MouseArgs&) { beginSeek(); });
    main.control(ctl::kSeekSlider).onLeftButtonUp([](const tk::MouseArgs&) { endSeek(); });
}

}  // namespace zelvora
