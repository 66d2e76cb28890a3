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
// The mouse at rest this long hides the controls and the pointer in full screen.
constexpr int kStillTicksBeforeHiding = 3000 / kWatchInterval;

tk::Control& watchTimer() { return mainControl(ctl::kMouseWatch); }

int send(const std::string& command) { return platform::mciSendString(command, nullptr, 0, 0); }

tk::Rect geometryOf(const tk::Window& w) { return {w.left(), w.top(), w.width(), w.height()}; }

// The video goes to the front for the user to see, but the panel, on the
// screen, stays over it: its buttons are never buried. Neither takes the
// focus: an activation the window manager carried out later would restack.
void frontBelowPanel(tk::Window& video)
{
    tk::raise(video);
    tk::Window* main = tk::findWindow(kMainWindow);
    if (main && main->visible()) tk::raise(*main);
}

// In full screen, the mouse at rest: the picture alone.
void hideControls(tk::Window& video)
{
    if (++state().stillTicks != kStillTicksBeforeHiding) return;
    video.setPointerHidden(true);
    tk::bringToFront(video);
}

void showControls()
{
    state().stillTicks = 0;
    if (tk::Window* video = videoWindow()) video->setPointerHidden(false);
    tk::Window* main = tk::findWindow(kMainWindow);
    if (!main) return;
    main->setWindowState(tk::WindowState::Normal);
    tk::bringToFront(*main);
}

}  // namespace

tk::Rect pictureArea(int width, int height, int videoWidth, int videoHeight)
{
    if (videoWidth <= 0 || videoHeight <= 0 || width <= 0 || height <= 0) return {0, 0, width, height};
    const double scale = std::min(static_cast<double>(width) / videoWidth, static_cast<double>(height) / videoHeight);
    const int w = std::clamp(static_cast<int>(std::lround(videoWidth * scale)), 1, width);
    const int h = std::clamp(static_cast<int>(std::lround(videoHeight * scale)), 1, height);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

void fitPicture()
{
    tk::Window* video = videoWindow();
    if (!video) return;
    const auto& s = state();
    const tk::Rect r = pictureArea(video->clientWidth(), video->clientHeight(), s.videoWidth, s.videoHeight);
    state().lastMciResult = send("put MCI window at " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                                 std::to_string(r.width) + " " + std::to_string(r.height));
}

void showVideoWindow()
{
    tk::Window* video = videoWindow();
    if (!video) return;
    // Shown again, a window is activated too, which the window manager
    // answers by raising it once more.
    if (!video->visible()) video->setVisible(true);
    if (state().videoFullScreen)
        tk::bringToFront(*video);
    else
        frontBelowPanel(*video);
}

void closeVideoWindow()
{
    tk::Window* video = videoWindow();
    if (!video) return;
    video->setVisible(false);
    video->setPointerHidden(false);
    if (state().videoFullScreen) normalSize();
}

void fullScreen()
{
    auto& s = state();
    tk::Window* video = videoWindow();
    if (s.playing != Playing::Yes || !video) return;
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
    s.stillTicks = 0;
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
    video->setPointerHidden(false);
    if (!video->visible()) return;
    frontBelowPanel(*video);
    // The window manager restacks the window it frames anew after all of
    // that; the panel, activated last, stays above it.
    tk::Window* main = tk::findWindow(kMainWindow);
    if (main && main->visible() && main->windowState() != tk::WindowState::Minimised) tk::bringToFront(*main);
}

void toggleFullScreen()
{
    if (state().videoFullScreen)
        normalSize();
    else
        fullScreen();
}

void leaveFullScreen()
{
    if (state().videoFullScreen) normalSize();
}

void mouseWatch()
{
    auto& s = state();
    if (s.playing == Playing::No) return;
    const int x = tk::mouseX();
    const int y = tk::mouseY();
    if (x == s.lastMouseX && y == s.lastMouseY) {
        tk::Window* video = videoWindow();
        if (s.videoFullScreen && video && video->visible()) hideControls(*video);
        return;
    }
    s.lastMouseX = x;
    s.lastMouseY = y;
    showControls();
}

void videoActivated()
{
    tk::Window* video = videoWindow();
    if (!video) return;
    if (video->windowState() == tk::WindowState::Maximised) watchTimer().setInterval(kWatchInterval);
    // The window manager raises what it activates, the first show's late
    // activation and a click alike: the panel goes back over the video.
    tk::Window* main = tk::findWindow(kMainWindow);
    if (!state().videoFullScreen && main && main->visible() && main->windowState() != tk::WindowState::Minimised)
        tk::raise(*main);
}

bool videoCanClose()
{
    auto& s = state();
    if (tk::Window* video = videoWindow()) {
        video->setVisible(false);
        video->setPointerHidden(false);
    }
    s.lastMciResult = send("stop MCI");
    mainControl(ctl::kStatusLabel).setCaption("暂停状态");
    s.playing = Playing::No;
    mainControl(ctl::kPositionTimer).setInterval(0);
    return false;
}

void bindVideoWindow(tk::Window& video)
{
    video.onResized(fitPicture);
    video.onActivated(videoActivated);
    video.onCanClose(videoCanClose);
    video.onDoubleClicked(toggleFullScreen);
    video.onKey("Escape", leaveFullScreen);
}

void bindFullScreen(tk::Window& main)
{
    main.control(ctl::kFullScreenButton).onClicked(fullScreen);
    main.control(ctl::kNormalSizeButton).onClicked(normalSize);
    main.control(ctl::kMouseWatch).onTick(mouseWatch);
    // The panel brought over a full-screen picture answers Escape too.
    main.onKey("Escape", leaveFullScreen);
}

}  // namespace zelvora
