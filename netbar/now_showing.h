// What the page shows of the radio: the state its controls follow, the line
// in its scrolling title, and why nothing plays, in plain words.
#pragma once

#include <string>

#include "platform/radio.h"

namespace nimbrel {

inline constexpr const char* kIdleLine = "Nimbrel 网络播放器";
inline constexpr const char* kReconnectingLine = "正在重新连接…";
inline constexpr const char* kCannotPlay = "无法播放：";

// The page's word for a state: "idle", "connecting", "playing", "paused",
// "reconnecting", "failed".
const char* stateWord(platform::radio::State state);
// Why nothing plays, as a listener would put it.
std::string reasonOf(platform::radio::Problem problem, int httpStatus);
// The scrolling title: what plays (its title, else the station, else the
// address's name), what the radio is doing, or why it cannot play.
std::string titleLine(const platform::radio::Status& status);
// The clock: the position, and the length unless the stream is live, as
// "MM:SS / MM:SS" ("H:MM:SS" past the hour).
std::string clockText(const platform::radio::Status& status);

}  // namespace nimbrel
