// The program's icon in the desktop's notification area.
#include <QCursor>
#include <QSystemTrayIcon>

#include "toolkit/internal.h"
#include "toolkit/qt_text.h"

namespace tk {

namespace {

struct Tray {
    std::unique_ptr<QSystemTrayIcon> icon;
    Window* owner = nullptr;
};

Tray& tray()
{
    static Tray t;
    return t;
}

std::optional<bool> trayHostOverride;

}  // namespace

void detail::releaseTrayIcon()
{
    tray().icon.reset();
    tray().owner = nullptr;
}

void trayIconSet(Window& owner, const std::string& iconAsset, const std::string& tip)
{
    auto& t = tray();
    if (!t.icon) {
        t.icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(t.icon.get(), &QSystemTrayIcon::activated, t.icon.get(),
                         [](QSystemTrayIcon::ActivationReason reason) { simulateTrayEvent(static_cast<int>(reason)); });
    }
    t.owner = &owner;
    t.icon->setIcon(iconAsset.empty() ? QIcon() : QIcon(detail::loadPixmap(iconAsset)));
    t.icon->setToolTip(qs(tip));
    t.icon->show();
}

void trayIconRemove()
{
    auto& t = tray();
    if (t.icon) t.icon->hide();
    t.icon.reset();
    t.owner = nullptr;
}

bool trayIconVisible()
{
    return tray().icon && tray().icon->isVisible();
}

bool trayIconReachable()
{
    if (!trayIconVisible()) return false;
    // Asked afresh: a tray host can come and go while the program runs.
    return trayHostOverride ? *trayHostOverride : QSystemTrayIcon::isSystemTrayAvailable();
}

void setTrayHostOverride(std::optional<bool> present) { trayHostOverride = present; }

void trayIconMenu(Control& menu)
{
    if (tray().icon) tray().icon->setContextMenu(menu.impl().menu.get());
}

std::string trayIconTip()
{
    return tray().icon ? tray().icon->toolTip().toStdString() : std::string();
}

void simulateTrayEvent(int action)
{
    Window* owner = tray().owner;
    if (owner && !owner->destroyed() && owner->impl().trayEvent) owner->impl().trayEvent(action);
}

void popUpMenuAtTray(Control& menu)
{
    QMenu* m = menu.impl().menu.get();
    // A tray that shows the icon's menu by itself (an X tray on the right
    // button) has shown it already.
    if (!m || m->isVisible()) return;
    QPoint at = QCursor::pos();
    if (tray().icon && tray().icon->geometry().isValid()) at = tray().icon->geometry().center();
    m->popup(at);
}

}  // namespace tk
