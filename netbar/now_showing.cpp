/*
 * Turns a radio status into the words and times the page displays. The functions keep no state
 * between calls, so the same status gives the same text. titleLine() chooses by state, drawing on
 * reasonOf() for a failure and on nameOf() when there is no title to show; clockText() formats the
 * times separately.
 */
#include "netbar/now_showing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/stream_address.h"

namespace nimbrel {

using platform::radio::Problem;
using platform::radio::State;

namespace {

struct Reason {
    Problem problem;
    const char* words;
    bool withStatus;  // the server's answer helps whoever runs it
};

// reasonOf() takes the first row that matches; a problem without a row gets its generic closing
// words.
const Reason kReasons[] = {
    {Problem::BadAddress, "这不是一个地址", false},
    {Problem::Unsupported, "不支持这种地址（只播放 http、https 和本机文件）", false},
    {Problem::NotFound, "找不到", true},
    {Problem::Forbidden, "服务器拒绝访问", true},
    {Problem::Rejected, "服务器拒绝了请求", true},
    {Problem::ServerError, "服务器出错", true},
    {Problem::Refused, "连接被拒绝", false},
    {Problem::Unreachable, "无法连接到服务器", false},
    {Problem::NoAnswer, "服务器没有回应", false},
    {Problem::SecureFailed, "无法建立安全连接", false},
    {Problem::NotAudio, "不是音频", false},
    {Problem::NoDecoder, "无法解码这种音频格式", false},
    {Problem::TooManyRedirects, "转向次数过多", false},
    {Problem::PlaylistTooLarge, "播放列表过大", false},
    {Problem::PlaylistTooDeep, "播放列表嵌套过深", false},
    {Problem::PlaylistLoop, "播放列表指向自身", false},
    {Problem::PlaylistEmpty, "播放列表中没有可播放的地址", false},
    {Problem::Broken, "流中断了", false},
    {Problem::GaveUp, "重新连接 10 分钟仍未成功，已放弃", false},
    {Problem::NoEngine, "媒体引擎无法加载", false},
};

std::string clockOf(double seconds)
{
    // A length the stream claims can be anything: kept to what converts.
    const double kept = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e12) : 0;
    // The fraction is dropped: 3725.9 gives 1:02:05. Hours start at 3600, so 3599 is still 59:59.
    // The largest value kept has nine digits of hours, which fits the buffer.
    const auto s = static_cast<long long>(kept);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", s / 60, s % 60);
    return text;
}

std::string nameOf(const platform::radio::Status& status)
{
    if (!status.station.empty()) return status.station;
    // An address that does not parse is shown just as it stands.
    const auto parsed = platform::radio::parseTypedAddress(status.address);
    return parsed.address ? parsed.address->shortName() : status.address;
}

}  // namespace

const char* stateWord(State state)
{
    switch (state) {
    case State::Idle: return "idle";
    case State::Connecting: return "connecting";
    case State::Playing: return "playing";
    case State::Paused: return "paused";
    case State::Reconnecting: return "reconnecting";
    case State::Failed: return "failed";
    }
    return "idle";
}

std::string reasonOf(Problem problem, int httpStatus)
{
    for (const Reason& r : kReasons) {
        if (r.problem != problem) continue;
        std::string words = r.words;
        // NotFound with 404 gives "找不到（HTTP 404）"; a status of 0 or less adds nothing.
        if (r.withStatus && httpStatus > 0) words += "（HTTP " + std::to_string(httpStatus) + "）";
        return words;
    }
    return "未知原因";
}

std::string titleLine(const platform::radio::Status& status)
{
    switch (status.state) {
    case State::Failed: return kCannotPlay + reasonOf(status.problem, status.httpStatus);
    case State::Reconnecting: return kReconnectingLine;
    case State::Connecting: return "正在连接… " + nameOf(status);
    case State::Idle:
        // An idle radio that still has an address is described like a playing one.
        if (status.address.empty()) return kIdleLine;
        [[fallthrough]];
    case State::Playing:
    case State::Paused:
        if (status.title.empty()) return nameOf(status);
        // A station equal to the title is not repeated; otherwise title A on station B reads "A ·
        // B".
        if (status.station.empty() || status.station == status.title) return status.title;
        return status.title + " · " + status.station;
    }
    return kIdleLine;
}

std::string clockText(const platform::radio::Status& status)
{
    const std::string position = clockOf(status.position);
    // At 65 of 200 seconds this is "01:05 / 03:20", or just "01:05" when live.
    return status.live ? position : position + " / " + clockOf(status.length);
}

}  // namespace nimbrel
