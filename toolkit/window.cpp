#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

#include "platform/window_frame.h"
#include "toolkit/internal.h"
#include "toolkit/qt_text.h"
#include "toolkit/termination.h"

namespace tk {

namespace {

struct Registry {
    std::vector<std::unique_ptr<Window>> windows;  // destroyed ones stay until exit: no dangling handles
    int loadDepth = 0;
    std::vector<Window*> pendingShow;
};

Registry& registry()
{
    static Registry r;
    return r;
}

void showWindow(Window& w)
{
    auto& d = w.impl();
    if (d.destroyed || !d.widget || !d.visibleIntent) return;
    d.widget->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) d.widget->raise();
    // Without a window manager nobody activates a new window; do it ourselves.
    d.widget->activateWindow();
}

}  // namespace

namespace {
qint64 pendingEventsPeriodMs = 8;
}

void setPendingEventsPeriod(int ms)
{
    pendingEventsPeriodMs = ms;
}

Window::Window(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
Window::~Window() = default;

const std::string& Window::name() const { return d_->form.name; }
const WindowSpec& Window::form() const { return d_->form; }

Control* Window::findControl(const std::string& name) const
{
    auto it = d_->byName.find(name);
    return it == d_->byName.end() ? nullptr : it->second;
}

Control& Window::control(const std::string& name) const
{
    Control* c = findControl(name);
    if (!c) {
        std::fprintf(stderr, "window %s has no control %s\n", d_->form.name.c_str(), name.c_str());
        std::abort();
    }
    return *c;
}

std::vector<Control*> Window::controls() const
{
    std::vector<Control*> out;
    for (auto& c : d_->controls) out.push_back(c.get());
    return out;
}

bool Window::destroyed() const { return d_->destroyed; }

// A window's left and top are those of its frame. Qt learns a frame from the
// window manager only after the fact: just after the border comes back it
// still knows none. The frame last seen counts until a new one is known.
Window::Margins Window::frameMargins() const
{
    if (!d_->widget || d_->border == BorderStyle::None) return {};
    const QRect outer = d_->widget->frameGeometry();
    const QRect inner = d_->widget->geometry();
    const Margins seen{inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom()};
    if (seen.left || seen.top || seen.right || seen.bottom) {
        d_->lastFrame = seen;
    } else if (!d_->frameAsked && !d_->widget->isVisible() && d_->widget->testAttribute(Qt::WA_WState_Created) &&
               QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Never framed yet: the window manager says what frame it will draw.
        d_->frameAsked = true;
        if (const auto f = platform::frameExtents(static_cast<std::uintptr_t>(d_->widget->winId())))
            d_->lastFrame = {f->left, f->top, f->right, f->bottom};
    }
    return d_->lastFrame;
}

int Window::left() const { return d_->widget ? d_->widget->geometry().x() - frameMargins().left : d_->form.rect.left; }
int Window::top() const { return d_->widget ? d_->widget->geometry().y() - frameMargins().top : d_->form.rect.top; }
int Window::width() const { return d_->widget ? d_->widget->width() : d_->form.rect.width; }
int Window::height() const { return d_->widget ? d_->widget->height() : d_->form.rect.height; }

void Window::setLeft(int v) { moveTo(v, top()); }
void Window::setTop(int v) { moveTo(left(), v); }

void Window::moveTo(int x, int y)
{
    // Where windows cannot place themselves the position stays the
    // compositor's; what places a window degrades to leaving it there.
    if (!d_->widget || !detail::windowsPlaceThemselves()) return;
    // Before its native window exists Qt places the frame itself, once it knows it.
    if (!d_->widget->testAttribute(Qt::WA_WState_Created)) {
        d_->widget->move(x, y);
        return;
    }
    const Margins m = frameMargins();
    const QRect client(QPoint(x + m.left, y + m.top), d_->widget->size());
    d_->widget->setGeometry(client);
    // The native window too, or the window manager may still take the
    // position for that of a frame it has not drawn yet.
    if (QWindow* native = d_->widget->windowHandle()) native->setGeometry(client);
}

// Width and height are the window's own area: the frame around it belongs to
// the window manager, which may add none, or add it only once the window shows.
void Window::setWidth(int v)
{
    if (!d_->widget) return;
    d_->widget->resize(std::max(0, v), d_->widget->height());
    detail::followFullScreen(*d_);
}

void Window::setHeight(int v)
{
    if (!d_->widget) return;
    d_->widget->resize(d_->widget->width(), std::max(0, v));
    detail::followFullScreen(*d_);
}

int Window::clientWidth() const { return d_->widget ? d_->widget->width() : 0; }
int Window::clientHeight() const { return d_->widget ? d_->widget->height() : 0; }
bool Window::visible() const { return !d_->destroyed && d_->visibleIntent; }

void Window::setVisible(bool v)
{
    d_->visibleIntent = v;
    if (!d_->widget || d_->destroyed) return;
    if (!v) {
        d_->widget->hide();
        return;
    }
    if (registry().loadDepth > 0) {
        registry().pendingShow.push_back(this);
        return;
    }
    showWindow(*this);
}

std::string Window::title() const { return d_->widget ? d_->widget->windowTitle().toStdString() : d_->form.title; }
void Window::setTitle(const std::string& t) { if (d_->widget) d_->widget->setWindowTitle(qs(t)); }
BorderStyle Window::borderStyle() const { return d_->border; }

void Window::setBorderStyle(BorderStyle b)
{
    // The same border again changes nothing: the window manager would
    // reframe the window and may restack it.
    if (b == d_->border) return;
    d_->border = b;
    if (!d_->widget) return;
    detail::followFullScreen(*d_);
    detail::applyBorder(d_->widget, b);
}

WindowState Window::windowState() const
{
    if (!d_->widget) return WindowState::Normal;
    const auto s = d_->widget->windowState();
    if (s & Qt::WindowMinimized) return WindowState::Minimised;
    if (s & Qt::WindowMaximized) return WindowState::Maximised;
    return WindowState::Normal;
}

void Window::setWindowState(WindowState s)
{
    if (!d_->widget) return;
    switch (s) {
    case WindowState::Normal:
        d_->widget->setWindowState(Qt::WindowNoState);
        break;
    case WindowState::Minimised:
        d_->widget->setWindowState((d_->widget->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        break;
    case WindowState::Maximised:
        d_->widget->setWindowState(Qt::WindowMaximized);
        break;
    }
}

std::uintptr_t Window::handle() const
{
    if (!d_->widget || QGuiApplication::platformName() == QLatin1String("offscreen")) return 0;
    // Only an X window has an id another client can use; elsewhere the
    // handle names the window to the toolkit's picture host alone.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return reinterpret_cast<std::uintptr_t>(d_.get());
    return static_cast<std::uintptr_t>(d_->widget->winId());
}

Window* detail::windowByHandle(std::uintptr_t handle)
{
    for (const auto& w : registry().windows) {
        const auto& d = w->impl();
        if (d.destroyed || !d.widget) continue;
        // An X window's id only once it has one: asking would create it.
        const auto id = static_cast<std::uintptr_t>(d.widget->internalWinId());
        if (handle == reinterpret_cast<std::uintptr_t>(&d) || (id != 0 && handle == id)) return w.get();
    }
    return nullptr;
}

void Window::onCreated(std::function<void()> f) { d_->created = std::move(f); }
void Window::onCanClose(std::function<bool()> f) { d_->canClose = std::move(f); }
void Window::onAboutToBeDestroyed(std::function<void()> f) { d_->aboutToBeDestroyed = std::move(f); }
void Window::onMoved(std::function<void()> f) { d_->moved = std::move(f); }
void Window::onResized(std::function<void()> f) { d_->resized = std::move(f); }
void Window::onActivated(std::function<void()> f) { d_->activated = std::move(f); }
void Window::onFirstActivated(std::function<void()> f) { d_->firstActivated = std::move(f); }
void Window::onStateChanged(std::function<void()> f) { d_->stateChanged = std::move(f); }
void Window::afterFirstPaint(std::function<void()> f)
{
    if (d_->widget) d_->widget->afterFirstPaint(std::move(f));
}
void Window::onTrayEvent(std::function<void(int)> f) { d_->trayEvent = std::move(f); }

void Window::requestClose()
{
    if (d_->widget && !d_->destroyed) d_->widget->close();
}

void Window::setPointerHidden(bool hidden)
{
    if (!d_->widget) return;
    if (hidden)
        d_->widget->setCursor(Qt::BlankCursor);
    else
        d_->widget->unsetCursor();
}

bool Window::pointerHidden() const
{
    return d_->widget && d_->widget->testAttribute(Qt::WA_SetCursor) && d_->widget->cursor().shape() == Qt::BlankCursor;
}

namespace {

// The top-level widget, shaped and placed as the form says, not yet shown.
detail::FormWidget* makeFormWidget(const WindowSpec& form, Window* owner, bool modal)
{
    auto* widget = new detail::FormWidget(form);
    widget->setObjectName(qs(form.name));
    widget->setWindowTitle(qs(form.title));
    widget->setAccessibleName(qs(form.title));
    // An owned window stays above its owner and goes with it.
    if (owner && owner->impl().widget) widget->setParent(owner->impl().widget, Qt::Window);
    if (form.stayOnTop) widget->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Set before the first show: Qt ignores a change of modality on a shown window.
    if (modal) widget->setWindowModality(widget->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    detail::applyBorder(widget, form.border);
    if (!form.icon.empty()) widget->setWindowIcon(detail::windowIcon(form.icon));
    detail::applyFont(widget, detail::windowFont(form.font));
    widget->move(form.rect.left, form.rect.top);
    widget->resize(form.rect.width, form.rect.height);
    if (form.slidesOffTop) detail::holdTopRow(widget);
    if (form.cutColour.isSet())
        widget->setMask(detail::outlineOf(detail::loadPixmap(form.picture).toImage(), widget->size(),
                                          detail::toColor(form.cutColour)));
    return widget;
}

// The widget's events reach the window's handlers.
void connectWindowEvents(Window* w, detail::FormWidget* widget)
{
    widget->canClose = [w] { return !w->impl().canClose || w->impl().canClose(); };
    widget->moved = [w] { if (w->impl().moved) w->impl().moved(); };
    widget->resized = [w] { if (w->impl().resized) w->impl().resized(); };
    widget->stateChanged = [w] { if (w->impl().stateChanged && !w->impl().destroyed) w->impl().stateChanged(); };
    widget->activated = [w] {
        auto& wd = w->impl();
        if (wd.activated) wd.activated();
        if (!wd.firstActivationSeen && !wd.destroyed) {
            wd.firstActivationSeen = true;
            if (wd.firstActivated) wd.firstActivated();
        }
    };
}

// Windows loaded inside a created handler show only once the outermost load ends,
// so a window hidden right after its load never flashes on screen.
void createAndShow(Window* w)
{
    auto& reg = registry();
    auto& d = w->impl();
    ++reg.loadDepth;
    if (d.created) d.created();
    --reg.loadDepth;
    if (d.destroyed) return;
    reg.pendingShow.push_back(w);
    if (reg.loadDepth == 0) {
        auto pending = std::move(reg.pendingShow);
        reg.pendingShow.clear();
        for (Window* p : pending) showWindow(*p);
    }
    // The chime must not hold up the first frame.
    if (!d.form.sound.empty() && d.visibleIntent && d.widget)
        d.widget->afterFirstPaint([sound = d.form.sound] { playWindowSound(sound); });
}

}  // namespace

Window* loadWindow(const WindowSpec& form, const Binder& bind, Window* owner, bool modal)
{
    auto impl = std::make_unique<Window::Impl>();
    impl->form = form;
    impl->border = form.border;
    impl->visibleIntent = form.visible;
    auto* widget = makeFormWidget(form, owner, modal);
    impl->widget = widget;

    auto window = std::make_unique<Window>(std::move(impl));
    Window* w = window.get();
    registry().windows.push_back(std::move(window));
    widget->setProperty("tkWindow", QVariant::fromValue<void*>(w));
    detail::buildControls(*w, w->impl());
    connectWindowEvents(w, widget);
    if (bind) bind(*w);
    createAndShow(w);
    if (w->impl().destroyed) return modal ? nullptr : w;
    if (modal) {
        dialogHost().runModal(*w);
        return nullptr;
    }
    return w;
}

void destroyWindow(Window* window)
{
    if (!window || window->destroyed()) return;
    auto& d = window->impl();
    // Mark first: a handler below that destroys this window again is a no-op.
    d.destroyed = true;
    if (d.aboutToBeDestroyed) d.aboutToBeDestroyed();
    for (auto& c : d.controls) {
        if (c->impl().timer) c->impl().timer->stop();
        detail::stopWaking(c->impl());
        c->impl().clicked = nullptr;
        c->impl().tick = nullptr;
    }
    if (d.widget) {
        d.widget->destroying = true;
        d.widget->hide();
        d.widget->deleteLater();
    }
    auto hooks = std::move(d.goneHooks);
    for (auto& hook : hooks) hook();
}

Window* findWindow(const std::string& name)
{
    for (auto& w : registry().windows)
        if (!w->destroyed() && w->name() == name) return w.get();
    return nullptr;
}

void setFocus(Window& window)
{
    if (window.impl().widget) {
        window.impl().widget->activateWindow();
        window.impl().widget->setFocus();
    }
}

void setFocus(Control& control)
{
    if (control.impl().widget) control.impl().widget->setFocus();
}

void bringToFront(Window& window)
{
    if (auto& w = window.impl().widget) {
        w->raise();
        w->activateWindow();
    }
}

void raise(Window& window)
{
    if (auto& w = window.impl().widget) w->raise();
}

namespace {

void processPendingEventsOf(QEventLoop::ProcessEventsFlags kinds)
{
    // Long loops call this once per step, tens of thousands of times a second.
    // Input and paint more often than a screen refreshes would only repaint
    // the same window again, so a call within a few ms of the last one is
    // free; nothing waits longer than that for its turn.
    static QElapsedTimer since;
    if (since.isValid() && since.elapsed() < pendingEventsPeriodMs) return;
    since.start();
    QCoreApplication::processEvents(kinds);
}

}  // namespace

void processPendingEvents() { processPendingEventsOf(QEventLoop::AllEvents); }

void processPendingEventsButInput() { processPendingEventsOf(QEventLoop::ExcludeUserInputEvents); }

// ---- application ----

struct Application::Impl {
    std::unique_ptr<QApplication> app;
};

Application::Application(int& argc, char** argv) : d_(std::make_unique<Impl>())
{
    if (!QCoreApplication::instance()) {
        const detail::XwaylandPreference preference;
        d_->app = std::make_unique<QApplication>(argc, argv);
    }
    detail::connectVideoOutput();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(detail::makeSuiteStyle());
    detail::installQtTranslations();
    detail::installUnhintedFont();
    detail::trackDialogOwners();
    if (std::getenv("ZELKO_NO_SOUND")) setSoundsEnabled(false);
}

Application::~Application()
{
    // The registries hold Qt objects (windows with their timers and menus,
    // the tray icon, decoded pictures): they go now, while Qt is still here,
    // not in static destruction after it.
    detail::disconnectVideoOutput();
    detail::releaseTrayIcon();
    auto& reg = registry();
    for (auto& w : reg.windows) {
        auto& d = w->impl();
        d.destroyed = true;
        if (d.widget) {
            d.widget->destroying = true;
            delete d.widget.data();
        }
    }
    reg.pendingShow.clear();
    reg.windows.clear();
    detail::clearPixmapCache();
}

void Application::registerExitRoutine(std::function<void()> f) { exitRoutine_ = std::move(f); }

int Application::run(Window* startup)
{
    if (startup && !startup->destroyed()) {
        QEventLoop loop;
        startup->impl().goneHooks.push_back([&loop] { loop.quit(); });
        // Ended from outside, the program ends as it does by its own close.
        const detail::TerminationWatch watch([startup] {
            if (!startup->destroyed()) destroyWindow(startup);
        });
        loop.exec();
    }
    runExitRoutine();
    return 0;
}

void Application::runExitRoutine()
{
    // Once only, whichever way the program ends.
    auto routine = std::move(exitRoutine_);
    exitRoutine_ = nullptr;
    if (routine) routine();
}

void Application::exit(int code)
{
    runExitRoutine();
    std::fflush(nullptr);
    std::_Exit(code);
}

std::vector<std::string> Application::arguments() const
{
    std::vector<std::string> out;
    for (const auto& a : QCoreApplication::arguments()) out.push_back(a.toStdString());
    return out;
}

}  // namespace tk
