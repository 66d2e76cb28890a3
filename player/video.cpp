#include "player/video.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/media.h"
#include "player/forms.h"
#include "player/shell.h"
#include "player/state.h"

namespace zelvora {

namespace {

constexpr int kWatchInterval = 200;
constexpr int kGap = 8;  // between the video window and the panel it keeps clear of

tk::Control& watchTimer() { return mainControl(ctl::kMouseWatch); }

int send(const std::string& command)
{
    return platform::mciSendString(command, nullptr, 0, 0);
}

bool movedMoreThanTenPixels(double from, double to)
{
    return std::fabs(to - from) - 10.0 > 0.0000001;
}

bool inside(const tk::Rect& r, const tk::Rect& area)
{
    return r.left >= area.left && r.top >= area.top && r.left + r.width <= area.left + area.width &&
           r.top + r.height <= area.top + area.height;
}

int clampInto(int v, int size, int areaStart, int areaSize)
{
    return std::clamp(v, areaStart, std::max(areaStart, areaStart + areaSize - size));
}

tk::Rect moveInside(const tk::Rect& r, const tk::Rect& area)
{
    return {clampInto(r.left, r.width, area.left, area.width), clampInto(r.top, r.height, area.top, area.height),
            r.width, r.height};
}

// The frame's place with the window's own size, as the window properties read.
tk::Rect geometryOf(const tk::Window& w)
{
    return {w.left(), w.top(), w.width(), w.height()};
}

tk::Rect placedGeometry()
{
    const auto& s = state();
    return {s.placedVideoLeft, s.placedVideoTop, s.placedVideoWidth, s.placedVideoHeight};
}

// The video's size scaled down, aspect kept, until it and its frame fit `area`.
std::pair<int, int> fittedSize(int width, int height, const tk::Window::Margins& m, const tk::Rect& area)
{
    const double roomW = std::max(1, area.width - m.left - m.right);
    const double roomH = std::max(1, area.height - m.top - m.bottom);
    const double scale = std::min({1.0, roomW / width, roomH / height});
    // Rounded: the side that sets the scale comes out at exactly the room it has.
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

}  // namespace

tk::Rect placeBeside(const tk::Rect& main, int width, int height, const tk::Rect& area, const tk::Rect& fallback)
{
    const int alignedTop = clampInto(main.top, height, area.top, area.height);
    const tk::Rect candidates[] = {
        {clampInto(main.left + (main.width - width) / 2, width, area.left, area.width), main.top - kGap - height,
         width, height},
        {main.left + main.width + kGap, alignedTop, width, height},
        {main.left - kGap - width, alignedTop, width, height},
    };
    for (const tk::Rect& c : candidates)
        if (inside(c, area)) return c;
    return moveInside({fallback.left, fallback.top, width, height}, area);
}

namespace {

// Only a window the player placed, and has not put in full screen since, can
// have been moved or sized by the user; that stays so from then on.
void noticeUserPlacement(const tk::Window& video)
{
    auto& s = state();
    if (s.placedVideoWidth > 0 && !s.videoFullScreen && geometryOf(video) != placedGeometry()) s.videoUserPlaced = true;
}

// Where a frame of `width` x `height` goes: clear of the panel until the
// user has placed the window, then where the user put it; inside `area` always.
tk::Rect placeFor(const tk::Window& video, int width, int height, const tk::Rect& area)
{
    if (state().videoUserPlaced) return moveInside({video.left(), video.top(), width, height}, area);
    const tk::Rect form = videoWindowForm().rect;
    if (const tk::Window* main = tk::findWindow(kMainWindow))
        return placeBeside(geometryOf(*main), width, height, area, {form.left, form.top, 0, 0});
    return moveInside({form.left, form.top, width, height}, area);
}

void rememberPlacement(const tk::Window& video)
{
    auto& s = state();
    const tk::Rect placed = geometryOf(video);
    s.placedVideoLeft = placed.left;
    s.placedVideoTop = placed.top;
    s.placedVideoWidth = placed.width;
    s.placedVideoHeight = placed.height;
}

}  // namespace

void sizeVideoWindow(int width, int height)
{
    tk::Window* video = videoWindow();
    // A video without a size of its own leaves the window as it is, not 0 x 0.
    if (!video || width <= 0 || height <= 0) return;
    noticeUserPlacement(*video);
    auto& s = state();
    s.videoFullScreen = false;
    s.videoGeometrySaved = false;

    const tk::Rect area = tk::screenAvailableArea();
    const tk::Window::Margins m = video->frameMargins();
    const auto [w, h] = fittedSize(width, height, m, area);
    const tk::Rect where = placeFor(*video, w + m.left + m.right, h + m.top + m.bottom, area);
    video->setWidth(w);
    video->setHeight(h);
    video->setLeft(where.left);
    video->setTop(where.top);
    rememberPlacement(*video);
}

std::optional<std::pair<int, int>> userVideoPlace()
{
    tk::Window* video = videoWindow();
    if (!video) return std::nullopt;
    noticeUserPlacement(*video);
    const auto& s = state();
    if (!s.videoUserPlaced) return std::nullopt;
    if (s.videoFullScreen && s.videoGeometrySaved) return std::pair{s.savedVideoLeft, s.savedVideoTop};
    return std::pair{video->left(), video->top()};
}

void restoreUserVideoPlace(int left, int top)
{
    tk::Window* video = videoWindow();
    if (!video) return;
    video->setLeft(left);
    video->setTop(top);
    state().videoUserPlaced = true;
}

void fitPicture()
{
    tk::Window* video = videoWindow();
    if (!video) return;
    state().lastMciResult = send("put MCI window at 0 0 " + std::to_string(video->clientWidth()) + " " +
                                 std::to_string(video->clientHeight()));
}

void fullScreen()
{
    auto& s = state();
    tk::Window* video = videoWindow();
    if (s.isPlaying != 1 || !video) return;
    // The frame's place, taken before the frame goes: normal size puts the
    // framed window back there.
    const tk::Rect framed = geometryOf(*video);
    video->setBorderStyle(tk::BorderStyle::None);
    // A second press keeps what the first saved: normal size must bring back
    // the framed window, not a screen-sized one.
    if (!s.videoFullScreen) {
        s.savedVideoWidth = framed.width;
        s.savedVideoHeight = framed.height;
        s.savedVideoTop = framed.top;
        s.savedVideoLeft = framed.left;
        s.videoGeometrySaved = true;
        s.videoFullScreen = true;
    }
    video->setTop(0);
    video->setLeft(0);
    tk::bringToFront(*video);
    video->setWidth(tk::screenWidth());
    video->setHeight(tk::screenHeight());
    watchTimer().setInterval(kWatchInterval);
    s.lastMouseX = tk::mouseX();
    s.lastMouseY = tk::mouseY();
}

void normalSize()
{
    auto& s = state();
    tk::Window* video = videoWindow();
    if (!video) return;
    video->setBorderStyle(tk::BorderStyle::Normal);
    // Without a geometry saved by full screen there is nothing to go back to;
    // the saved values would make a 0 x 0 window at 0, 0.
    if (s.videoGeometrySaved) {
        video->setHeight(s.savedVideoHeight);
        video->setLeft(s.savedVideoLeft);
        video->setTop(s.savedVideoTop);
        video->setWidth(s.savedVideoWidth);
    }
    s.videoFullScreen = false;
    watchTimer().setInterval(0);
    if (video->visible()) tk::bringToFront(*video);
}

void mouseWatch()
{
    auto& s = state();
    if (s.isPlaying == 0) return;
    const int x = tk::mouseX();
    const int y = tk::mouseY();
    if (!movedMoreThanTenPixels(s.lastMouseX, x) && !movedMoreThanTenPixels(s.lastMouseY, y)) return;
    s.lastMouseX = x;
    s.lastMouseY = y;
    tk::Window* main = tk::findWindow(kMainWindow);
    if (!main) return;
    main->setWindowState(tk::WindowState::Normal);
    tk::bringToFront(*main);
}

void videoActivated()
{
    tk::Window* video = videoWindow();
    if (video && video->windowState() == tk::WindowState::Maximised) watchTimer().setInterval(kWatchInterval);
}

bool videoCanClose()
{
    auto& s = state();
    if (tk::Window* video = videoWindow()) video->setVisible(false);
    s.lastMciResult = send("stop MCI");
    mainControl(ctl::kStatusLabel).setCaption("暂停状态");
    s.isPlaying = 0;
    mainControl(ctl::kPositionTimer).setInterval(0);
    return false;
}

void bindVideoWindow(tk::Window& video)
{
    video.onResized(fitPicture);
    video.onActivated(videoActivated);
    video.onCanClose(videoCanClose);
}

void bindFullScreen(tk::Window& main)
{
    main.control("图形按钮3").onClicked(fullScreen);
    main.control("图形按钮4").onClicked(normalSize);
    main.control(ctl::kMouseWatch).onTick(mouseWatch);
}

}  // namespace zelvora
