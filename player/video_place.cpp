#include "player/video_place.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "player/forms.h"
#include "player/shell.h"
#include "player/state.h"
#include "player/video.h"

namespace zelvora {

namespace {

constexpr int kGap = 8;  // between the video window and the panel it keeps clear of

enum class Side { Above, Right, Left };
constexpr std::array<Side, 3> kSides{Side::Above, Side::Right, Side::Left};

int clampInto(int v, int size, int areaStart, int areaSize)
{
    return std::clamp(v, areaStart, std::max(areaStart, areaStart + areaSize - size));
}

tk::Rect moveInside(const tk::Rect& r, const tk::Rect& area)
{
    return {clampInto(r.left, r.width, area.left, area.width), clampInto(r.top, r.height, area.top, area.height),
            r.width, r.height};
}

// The part of `area` on one side of the panel, a gap away from it.
tk::Rect roomOn(Side side, const tk::Rect& panel, const tk::Rect& area)
{
    const int panelRight = panel.left + panel.width + kGap;
    switch (side) {
    case Side::Above: return {area.left, area.top, area.width, panel.top - kGap - area.top};
    case Side::Right: return {panelRight, area.top, area.left + area.width - panelRight, area.height};
    case Side::Left: break;
    }
    return {area.left, area.top, panel.left - kGap - area.left, area.height};
}

// A frame of `width` x `height` in the room on `side`: above the panel and
// centred over it, or beside it level with its top.
tk::Rect frameIn(Side side, const tk::Rect& room, const tk::Rect& panel, int width, int height)
{
    const int level = clampInto(panel.top, height, room.top, room.height);
    switch (side) {
    case Side::Above:
        return {clampInto(panel.left + (panel.width - width) / 2, width, room.left, room.width),
                room.top + room.height - height, width, height};
    case Side::Right: return {room.left, level, width, height};
    case Side::Left: break;
    }
    return {room.left + room.width - width, level, width, height};
}

// The video's size scaled down, aspect kept, until it and its frame fit `room`.
std::pair<int, int> fittedSize(int width, int height, const tk::Window::Margins& m, const tk::Rect& room)
{
    const double roomW = std::max(1, room.width - m.left - m.right);
    const double roomH = std::max(1, room.height - m.top - m.bottom);
    const double scale = std::min({1.0, roomW / width, roomH / height});
    // Rounded: the side that sets the scale comes out at exactly the room it has.
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

bool holds(const tk::Rect& room, int width, int height) { return room.width >= width && room.height >= height; }

tk::Rect geometryOf(const tk::Window& w) { return {w.left(), w.top(), w.width(), w.height()}; }

tk::Rect playerPlace()
{
    const auto& p = state().videoPlace;
    return {p.left, p.top, p.width, p.height};
}

}  // namespace

tk::Rect placeVideo(const tk::Rect& panel, int width, int height, const tk::Window::Margins& m, const tk::Rect& area)
{
    const int frameW = m.left + m.right, frameH = m.top + m.bottom;
    for (const Side side : kSides) {
        const tk::Rect room = roomOn(side, panel, area);
        if (!holds(room, width + frameW, height + frameH)) continue;
        const tk::Rect frame = frameIn(side, room, panel, width + frameW, height + frameH);
        return {frame.left, frame.top, width, height};
    }
    long long shownBest = 0;
    tk::Rect best{};
    for (const Side side : kSides) {
        const tk::Rect room = roomOn(side, panel, area);
        if (!holds(room, frameW + 1, frameH + 1)) continue;
        const auto [w, h] = fittedSize(width, height, m, room);
        if (static_cast<long long>(w) * h <= shownBest) continue;
        shownBest = static_cast<long long>(w) * h;
        const tk::Rect frame = frameIn(side, room, panel, w + frameW, h + frameH);
        best = {frame.left, frame.top, w, h};
    }
    if (shownBest > 0) return best;
    // A panel that leaves no room anywhere: the screen it is.
    const auto [w, h] = fittedSize(width, height, m, area);
    const tk::Rect frame = moveInside({area.left, area.top, w + frameW, h + frameH}, area);
    return {frame.left, frame.top, w, h};
}

namespace {

// Only a window the player placed, and has not put in full screen since, can
// have been moved or sized by the user; that stays so from then on.
void noticeUserPlacement(const tk::Window& video)
{
    auto& p = state().videoPlace;
    if (p.width > 0 && !state().videoFullScreen && geometryOf(video) != playerPlace()) p.chosenByUser = true;
}

// The frame at `left`, `top` with the new size, moved inside `area`.
tk::Rect placeAt(int left, int top, int width, int height, const tk::Window::Margins& m, const tk::Rect& area)
{
    const auto [w, h] = fittedSize(width, height, m, area);
    const tk::Rect frame = moveInside({left, top, w + m.left + m.right, h + m.top + m.bottom}, area);
    return {frame.left, frame.top, w, h};
}

tk::Rect placeFor(const tk::Window& video, int width, int height)
{
    const tk::Rect area = tk::screenAvailableArea();
    const tk::Window::Margins m = video.frameMargins();
    if (state().videoPlace.chosenByUser) return placeAt(video.left(), video.top(), width, height, m, area);
    const tk::Window* main = tk::findWindow(kMainWindow);
    if (main && main->visible()) return placeVideo(geometryOf(*main), width, height, m, area);
    // Hidden to the tray, the panel has no place to keep clear of.
    const tk::Rect form = videoWindowForm().rect;
    return placeAt(form.left, form.top, width, height, m, area);
}

void rememberPlacement(const tk::Window& video)
{
    const tk::Rect placed = geometryOf(video);
    auto& p = state().videoPlace;
    p.left = placed.left;
    p.top = placed.top;
    p.width = placed.width;
    p.height = placed.height;
}

}  // namespace

std::optional<std::pair<int, int>> userVideoPlace()
{
    tk::Window* video = videoWindow();
    if (!video) return std::nullopt;
    noticeUserPlacement(*video);
    const auto& s = state();
    if (!s.videoPlace.chosenByUser) return std::nullopt;
    if (s.videoFullScreen && s.videoGeometrySaved) return std::pair{s.savedVideoLeft, s.savedVideoTop};
    return std::pair{video->left(), video->top()};
}

void restoreUserVideoPlace(int left, int top)
{
    tk::Window* video = videoWindow();
    if (!video) return;
    video->setLeft(left);
    video->setTop(top);
    state().videoPlace.chosenByUser = true;
}

void prepareVideoWindow(int width, int height)
{
    tk::Window* video = videoWindow();
    if (!video) return;
    if (width <= 0 || height <= 0) {
        closeVideoWindow();
        return;
    }
    auto& s = state();
    if (s.videoFullScreen) {
        fitPicture();  // the new picture's shape in the same screen
        return;
    }
    noticeUserPlacement(*video);
    s.videoGeometrySaved = false;
    const tk::Rect where = placeFor(*video, width, height);
    video->setWidth(where.width);
    video->setHeight(where.height);
    video->setLeft(where.left);
    video->setTop(where.top);
    rememberPlacement(*video);
    s.savedVideoWidth = video->width();
    s.savedVideoHeight = video->height();
    // The new device draws where it is told: a window that kept its size
    // hears of no resize.
    fitPicture();
}

}  // namespace zelvora
