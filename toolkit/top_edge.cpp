#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include "toolkit/internal.h"

// After Qt: Xlib's macros would clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tk::detail {

namespace {

void setStrut(QWidget* w)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display() || !w->testAttribute(Qt::WA_WState_Created)) return;
    Display* display = x11->display();
    const auto window = static_cast<::Window>(w->winId());
    const long strut[4] = {0, 0, 1, 0};  // left, right, top, bottom
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    // A dock goes where it asks; GNOME's window manager keeps any other
    // window wholly on the screen, so it could not slide up at all.
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    XFlush(display);
}

// Qt may give the window a new native window (a browser view inside wants
// one that can render with OpenGL); every new one holds the row again.
class StrutKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::WinIdChange || e->type() == QEvent::Show) setStrut(static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

// Window managers keep an ordinary window that moves itself partly on screen
// (openbox keeps a tenth of it); one that holds a strip of the screen's edge
// for itself may slide past that edge. The strip is the top row, which the
// hidden window covers anyway.
void holdTopRow(QWidget* w)
{
    if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) return;
    w->installEventFilter(new StrutKeeper(w));
    setStrut(w);
}

}  // namespace tk::detail
