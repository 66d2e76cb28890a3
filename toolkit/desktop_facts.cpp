// The screen, the pointer and the clock as the programs read them, each of
// which a test may set.
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <ctime>

#include "toolkit/internal.h"

namespace tk {

namespace {

std::optional<std::pair<int, int>> screenOverride, mouseOverride;
std::optional<Rect> availableOverride;
std::optional<DateTime> clockOverride;

}  // namespace

int screenWidth()
{
    if (screenOverride) return screenOverride->first;
    auto* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int screenHeight()
{
    if (screenOverride) return screenOverride->second;
    auto* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

int mouseX()
{
    return mouseOverride ? mouseOverride->first : QCursor::pos().x();
}

int mouseY()
{
    return mouseOverride ? mouseOverride->second : QCursor::pos().y();
}

DateTime now()
{
    if (clockOverride) return *clockOverride;
    // localtime_r reads the zone once; asking Qt re-reads it from disk on every
    // call, which a log line per deleted file cannot afford. Within one second
    // the answer is the last one.
    static std::time_t lastSecond = -1;
    static DateTime last{};
    const std::time_t t = std::time(nullptr);
    if (t == lastSecond) return last;
    std::tm local{};
    localtime_r(&t, &local);
    last = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    lastSecond = t;
    return last;
}

Rect screenAvailableArea()
{
    if (availableOverride) return *availableOverride;
    if (screenOverride) return {0, 0, screenOverride->first, screenOverride->second};
    auto* s = QGuiApplication::primaryScreen();
    if (!s) return {};
    const QRect r = s->availableGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void setScreenAvailableAreaOverride(std::optional<Rect> area) { availableOverride = area; }

void setScreenSizeOverride(std::optional<std::pair<int, int>> size) { screenOverride = size; }
void setMousePositionOverride(std::optional<std::pair<int, int>> pos) { mouseOverride = pos; }
void setClockOverride(std::optional<DateTime> t) { clockOverride = t; }

}  // namespace tk
