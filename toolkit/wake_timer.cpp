// Timers that sleep between the changes a descriptor tells of: a program that
// polls something ten times a second costs nothing while it does not change.

#include "toolkit/internal.h"

namespace tk {

void wakeTimerOn(Control& timer, int descriptor)
{
    Control::Impl& c = timer.impl();
    if (!c.timer) return;
    c.wake.reset();
    if (descriptor < 0) {
        if (c.interval > 0 && !c.window->destroyed() && !c.timer->isActive()) c.timer->start(c.interval);
        return;
    }
    c.wake = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    QObject::connect(c.wake.get(), &QSocketNotifier::activated, c.wake.get(), [&c] {
        // The next tick, not this instant: a burst of changes costs one tick.
        c.wake->setEnabled(false);
        if (c.interval > 0 && !c.window->destroyed()) c.timer->start(c.interval);
    });
    // Asleep already when the timer is not running; otherwise after its tick.
    c.wake->setEnabled(c.interval > 0 && !c.timer->isActive() && !c.window->destroyed());
}

void onReadable(Window& owner, int descriptor, std::function<void()> f)
{
    Window::Impl& w = owner.impl();
    if (descriptor < 0 || w.destroyed || !w.widget) return;
    // Owned by the window's widget; quiet from the moment the window goes.
    QPointer<QSocketNotifier> notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, w.widget);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [f = std::move(f)] { f(); });
    w.goneHooks.push_back([notifier] {
        if (notifier) notifier->setEnabled(false);
    });
}

namespace detail {

void sleepAfterTick(Control::Impl& c)
{
    // A handler that stopped its timer keeps it stopped, and asleep.
    if (!c.wake || !c.timer->isActive() || c.window->destroyed()) return;
    c.timer->stop();
    c.wake->setEnabled(true);
}

void stopWaking(Control::Impl& c)
{
    if (c.wake) c.wake->setEnabled(false);
}

}  // namespace detail

}  // namespace tk
