// What a window may do about its place on the screen on this platform.
#include <QGuiApplication>

#include "toolkit/internal.h"

namespace tk::detail {

bool windowsPlaceThemselves()
{
    static const bool places = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return places;
}

void followFullScreen(Window::Impl& window)
{
    QWidget* widget = window.widget;
    if (windowsPlaceThemselves() || !widget) return;
    const bool covers =
        window.border == BorderStyle::None && widget->width() >= screenWidth() && widget->height() >= screenHeight();
    const Qt::WindowStates state = widget->windowState();
    if (covers == state.testFlag(Qt::WindowFullScreen)) return;
    widget->setWindowState(covers ? state | Qt::WindowFullScreen : state & ~Qt::WindowFullScreen);
}

}  // namespace tk::detail
