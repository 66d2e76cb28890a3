#include "player/playback.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/media.h"
#include "platform/text.h"
#include "player/forms.h"
#include "player/shell.h"
#include "player/state.h"
#include "player/video.h"
#include "player/video_place.h"

namespace zelvora {

namespace {

tk::Control& control(const char* name) { return mainControl(name); }

int send(const std::string& command)
{
    return platform::mciSendString(command, nullptr, 0, 0);
}

// Every file opens on the one device type that plays them all.
constexpr const char* kDeviceType = "MPEGVideo";

// A length reply as a whole number; a reply that is no number is no length.
std::int64_t replyCount(const std::string& reply)
{
    const double v = replyNumber(reply);
    return v > 0 && v < 9.2e18 ? std::llround(v) : 0;
}

// A failed open leaves nothing open ("close all" came first), so the player
// shows nothing open rather than a flag and a timer for a device that is gone.
void showNothingOpen()
{
    auto& s = state();
    s.playing = Playing::No;
    s.mediaKind = MediaKind::Nothing;
    s.stoppedFile.clear();
    control(ctl::kPositionTimer).setInterval(0);
    closeVideoWindow();
    control(ctl::kSeekSlider).setPosition(1);
    control(ctl::kPositionLabel).setCaption("00:00:00");
    // The last file's length would describe a file that is not open.
    control(ctl::kLengthLabel).setCaption("0小时0分0秒");
    control(ctl::kStatusLabel).setCaption("无媒体...请载入信息");
}

// The picture's size from the destination reply: its third and fourth
// fields. A reply without four fields, or without a size, has no picture.
void readPictureSize(const std::string& reply)
{
    auto& s = state();
    s.videoWidth = s.videoHeight = 0;
    s.mediaKind = MediaKind::Sound;
    const auto p1 = reply.find(' ');
    const auto p2 = p1 == std::string::npos ? p1 : reply.find(' ', p1 + 1);
    const auto p3 = p2 == std::string::npos ? p2 : reply.find(' ', p2 + 1);
    if (p3 == std::string::npos) return;
    const int width = static_cast<int>(replyNumber(reply.substr(p2 + 1, p3 - p2 - 1)));
    const int height = static_cast<int>(replyNumber(reply.substr(p3 + 1)));
    if (width <= 0 || height <= 0) return;
    s.videoWidth = width;
    s.videoHeight = height;
    s.mediaKind = MediaKind::Video;
}

PlaybackListener& listener()
{
    static PlaybackListener l;
    return l;
}

void userTakesOver()
{
    if (listener().userTookOver) listener().userTookOver();
}

void stopClicked()
{
    // Must come before closeMedia, whose closed callback would otherwise start the next entry of a
    // running sequence.
    userTakesOver();
    closeMedia();
}

}  // namespace

std::string mciQuery(const std::string& command, int& code)
{
    char reply[129];
    // The buffer starts as spaces with a zero at index 128, so the reply is terminated even if
    // nothing is written to it; replyNumber reads such a reply as 0.
    std::memset(reply, ' ', 128);
    reply[128] = '\0';
    code = platform::mciSendString(command, reply, 128, 0);
    return std::string(reply, strnlen(reply, 128));
}

double replyNumber(const std::string& reply)
{
    const char* start = reply.c_str();
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    return end == start ? 0.0 : v;
}

// For 3725 the seconds are 5, the minutes (3720 % 3600) / 60 = 2 and the hours (3725 - 5 - 120) /
// 3600 = 1. Hours do not wrap at 24.
Clock splitSeconds(long long total)
{
    const long long sec = total % 60;
    const long long min = static_cast<long long>(static_cast<double>((total - sec) % 3600) / 60.0);
    const long long hr = static_cast<long long>(static_cast<double>(total - sec - 60 * min) / 3600.0);
    return {hr, min, sec};
}

std::string lengthText(std::int64_t lengthMs)
{
    const Clock c = splitSeconds(lengthMs / 1000);
    return std::to_string(c.hours) + "小时" + std::to_string(c.minutes) + "分钟" + std::to_string(c.seconds) + "秒";
}

void chooseAndOpen()
{
    tk::Control& dialog = control(ctl::kFileDialog);
    if (!dialog.open()) return;
    userTakesOver();
    openFile(dialog.fileName());
}

void openFile(const std::string& path)
{
    send("close all");
    state().currentFile = path;
    state().stoppedFile.clear();
    openAndPrepare();
}

void openByUser(const std::string& path)
{
    userTakesOver();
    openFile(path);
}

void setPlaybackListener(PlaybackListener l)
{
    listener() = std::move(l);
}

void openAndPrepare()
{
    auto& s = state();
    tk::Window* video = videoWindow();
    const std::string handle = std::to_string(video ? video->handle() : 0);
    s.lastMciResult = send("open \"" + s.currentFile + "\" type " + kDeviceType + " Alias MCI parent " + handle +
                           " style 1073741824");
    if (s.lastMciResult != 0) {
        showNothingOpen();
        return;
    }
    s.lastMciResult = send("set MCI time format frames");
    s.lengthFrames = replyCount(mciQuery("status MCI length", s.lastMciResult));
    s.lastMciResult = send("set MCI time format milliseconds");
    s.lengthMs = replyCount(mciQuery("status MCI length", s.lastMciResult));
    s.lastMciResult = send("set MCI time format frames");
    readPictureSize(mciQuery("Where MCI destination", s.lastMciResult));
    // Sound alone, cover art included, has no picture: no window for it.
    prepareVideoWindow(s.videoWidth, s.videoHeight);
    control(ctl::kStatusLabel).setCaption("停止状态");
    control(ctl::kLengthLabel).setCaption(lengthText(s.lengthMs));
    playMedia();
}

void playMedia()
{
    auto& s = state();
    // Stopped, nothing is open: play opens the stopped file again, from its start.
    if (!s.stoppedFile.empty()) {
        openFile(std::string(s.stoppedFile));
        return;
    }
    s.lastMciResult = send("play MCI");
    if (s.lastMciResult != 0) return;
    if (s.mediaKind == MediaKind::Video) showVideoWindow();
    control(ctl::kStatusLabel).setCaption("正在播放文件");
    control(ctl::kPositionTimer).setInterval(500);
    s.playing = Playing::Yes;
}

void pauseMedia()
{
    auto& s = state();
    s.lastMciResult = send("stop MCI");
    s.playing = Playing::No;
    control(ctl::kPositionTimer).setInterval(0);
    control(ctl::kStatusLabel).setCaption("暂停状态");
    if (tk::Window* video = videoWindow()) {
        // Full screen took the border: it comes back. A framed window keeps
        // its frame; reframed, the window manager would restack it.
        if (video->borderStyle() == tk::BorderStyle::None) video->setBorderStyle(tk::BorderStyle::Normal);
        video->setPointerHidden(false);
    }
}

void closeMedia()
{
    auto& s = state();
    s.lastMciResult = send("close MCI");
    if (s.lastMciResult != 0) return;
    control(ctl::kStatusLabel).setCaption("尚未打开任何文件");
    control(ctl::kPositionLabel).setCaption("00:00:00");
    // Nothing is open, so nothing has a length, until play opens the file again.
    control(ctl::kLengthLabel).setCaption("0小时0分0秒");
    s.stoppedFile = s.currentFile;
    s.playing = Playing::No;
    s.mediaKind = MediaKind::Nothing;
    closeVideoWindow();
    control(ctl::kSeekSlider).setPosition(1);
    control(ctl::kPositionTimer).setInterval(0);
    control(ctl::kMouseWatch).setInterval(0);
    if (listener().closed) listener().closed();
}

void bindPlayback(tk::Window& main)
{
    main.control(ctl::kOpenButton).onClicked(chooseAndOpen);
    main.control(ctl::kPlayButton).onClicked(playMedia);
    main.control(ctl::kPauseButton).onClicked(pauseMedia);
    main.control(ctl::kStopButton).onClicked(stopClicked);
    // A file named on the command line (or by a desktop's "Open with") plays at once.
    main.onFirstActivated([] {
        auto& s = state();
        if (s.startupFiles.empty()) return;
        const std::string file = platform::trim(s.startupFiles.front());
        if (file.empty()) return;
        s.currentFile = file;
        openAndPrepare();
    });
    // A file dropped on the window plays as one named at start does.
    main.onFilesDropped([](const std::vector<std::string>& files) {
        userTakesOver();
        openFile(files.front());
    });
}

}  // namespace zelvora
