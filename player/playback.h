// Opening, playing, pausing and closing the one media device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/toolkit.h"

namespace zelvora {

void chooseAndOpen();
void openAndPrepare();
void playMedia();
void pauseMedia();
void closeMedia();
// Closes whatever is open, then opens and plays `path` as the open button does.
void openFile(const std::string& path);
// The same, as the user's own choice: a running playlist sequence ends.
void openByUser(const std::string& path);

// The playlist's sequence hears when the device has been closed (the end of
// the media, or the stop button) and when the user takes playback over (the
// stop button, a file opened by hand or dropped), which comes first.
struct PlaybackListener {
    std::function<void()> closed;
    std::function<void()> userTookOver;
};
void setPlaybackListener(PlaybackListener l);

// Whole seconds as hours, minutes and seconds, the way both time texts count them.
struct Clock {
    long long hours, minutes, seconds;
};
Clock splitSeconds(long long total);

// "1小时2分钟5秒" for 3 725 400 ms.
std::string lengthText(std::int64_t lengthMs);

// A media command with a fresh 128-byte reply; the return code goes to `code`.
std::string mciQuery(const std::string& command, int& code);
// The number a reply starts with; 0 when it starts with none.
double replyNumber(const std::string& reply);

void bindPlayback(tk::Window& main);

}  // namespace zelvora
