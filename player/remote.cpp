#include "player/remote.h"

#include <algorithm>
#include <cmath>

#include "player/forms.h"
#include "player/playback.h"
#include "player/playlist.h"
#include "player/position.h"
#include "player/shell.h"
#include "player/state.h"
#include "player/tray.h"

namespace zelvora {

namespace {

// The status label's texts and the playback status each one stands for; any
// other text (nothing opened yet, closed, a failed open) means stopped.
struct StatusText {
    const char* caption;
    tk::RemoteStatus status;
};

const StatusText kStatusTexts[] = {
    {"正在播放文件", tk::RemoteStatus::Playing},
    {"暂停状态", tk::RemoteStatus::Paused},
    {"停止状态", tk::RemoteStatus::Paused},  // opened, and its play failed
};

// The remote's commands that a skin button already answers.

tk::Window* mainWindow() { return tk::findWindow(kMainWindow); }

void press(const char* button)
{
    if (tk::Window* main = mainWindow()) main->control(button).click();
}

tk::RemoteStatus shownStatus()
{
    tk::Window* main = mainWindow();
    if (!main) return tk::RemoteStatus::Stopped;
    const std::string caption = main->control(ctl::kStatusLabel).caption();
    for (const StatusText& t : kStatusTexts)
        if (caption == t.caption) return t.status;
    return tk::RemoteStatus::Stopped;
}

// Which track the remote is on: a new one whenever another file opens or the
// same one opens again after nothing was open.
struct Tracking {
    std::string file;
    int track = 0;
    bool open = false;
};

Tracking& tracking()
{
    static Tracking t;
    return t;
}

double lengthUs() { return static_cast<double>(state().lengthMs) * 1000.0; }

std::int64_t positionUs()
{
    if (shownStatus() == tk::RemoteStatus::Stopped) return 0;
    int code = 0;
    const std::string reply = mciQuery("status MCI position", code);
    const auto frames = static_cast<double>(state().lengthFrames);
    if (code != 0 || frames <= 0) return 0;
    return std::llround(replyNumber(reply) * lengthUs() / frames);
}

// Through the seek slider's own press and release, on its scale of 2000.
void seekTo(std::int64_t us)
{
    tk::Window* main = mainWindow();
    const double length = lengthUs();
    if (!main || length <= 0) return;
    const int to = std::clamp(static_cast<int>(std::llround(static_cast<double>(us) * 2000.0 / length)), 0, 2000);
    beginSeek();
    main->control(ctl::kSeekSlider).setPosition(to);
    endSeek();
}

bool open(const std::string& path)
{
    openByUser(path);
    return shownStatus() != tk::RemoteStatus::Stopped;
}

void quit()
{
    // As the tray menu's "退出".
    if (tk::Window* main = mainWindow()) tk::destroyWindow(main);
}

}  // namespace

tk::RemoteState remoteState()
{
    tk::RemoteState r;
    r.status = shownStatus();
    Tracking& t = tracking();
    const bool open = r.status != tk::RemoteStatus::Stopped;
    r.canPlay = open || !state().stoppedFile.empty();
    if (open) {
        const std::string& file = state().currentFile;
        if (!t.open || file != t.file) {
            ++t.track;
            t.file = file;
        }
        r.file = file;
        r.lengthUs = std::llround(lengthUs());
        r.track = t.track;
    }
    t.open = open;
    r.canGoNext = sequenceHasNext();
    r.canGoPrevious = sequenceHasPrevious();
    return r;
}

tk::RemoteHandlers remoteHandlers()
{
    return {
        .state = remoteState,
        .positionUs = positionUs,
        .play = [] { press(ctl::kPlayButton); },
        .pause = [] { press(ctl::kPauseButton); },
        .playPause = [] { press(state().playing == Playing::Yes ? ctl::kPauseButton : ctl::kPlayButton); },
        .stop = [] { press(ctl::kStopButton); },
        .next = sequenceNext,
        .previous = sequencePrevious,
        .raise = showMainWindow,
        .quit = quit,
        .seekTo = seekTo,
        .open = open,
    };
}

std::unique_ptr<tk::MediaRemote> startRemote()
{
    tk::RemoteIdentity id{
        .name = "zelvora",
        .identity = "Zelvora",
        .desktopEntry = "org.zelko.Zelvora",
        .mimeTypes = {},
    };
    // The types the menu entry offers, comma-separated, kept in one place.
    const std::string types = ZELKO_PLAYER_MIME_TYPES;
    for (size_t at = 0; at < types.size();) {
        const size_t end = std::min(types.find(',', at), types.size());
        if (end > at) id.mimeTypes.push_back(types.substr(at, end - at));
        at = end + 1;
    }
    return std::make_unique<tk::MediaRemote>(std::move(id), remoteHandlers());
}

}  // namespace zelvora
