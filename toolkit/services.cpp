/*
 * Serves what the programs need beyond their windows: dialogs, screen, mouse, clock, sounds, the
 * tray icon and asset paths. The state is process-wide and unlocked, since everything runs on one
 * thread. The screen, mouse and clock queries look at a pinned value first and ask the system only
 * when there is none. For the tray, trayIconSet() comes first, as the menu and tip have nothing to
 * attach to before it. Real clicks and test clicks both go through simulateTrayEvent() to the
 * owner window.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSystemTrayIcon>


#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "platform/files.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "toolkit/internal.h"
#include "toolkit/qt_text.h"

namespace tk {

namespace {

// Built on first use, so it does not depend on the order in which static objects of other sources
// are set up. Holds null until a host is set or dialogHost() needs one.
std::unique_ptr<DialogHost>& hostSlot()
{
    static std::unique_ptr<DialogHost> host;
    return host;
}

// Empty means "ask the system". A pinned value stays until its setter is called with an empty
// optional.
std::optional<std::pair<int, int>> screenOverride, mouseOverride;
std::optional<Rect> availableOverride;
std::optional<DateTime> clockOverride;
std::optional<bool> trayHostOverride;

// `owner` is borrowed, not owned. It is set and cleared together with the icon, so a null owner
// goes with having no icon.
struct Tray {
    std::unique_ptr<QSystemTrayIcon> icon;
    Window* owner = nullptr;
};

Tray& tray()
{
    static Tray t;
    return t;
}

bool soundsEnabled = true;

}  // namespace

// A static would otherwise keep the icon until after main() returns, when the QApplication it
// depends on may be gone.
void detail::releaseTrayIcon()
{
    tray().icon.reset();
    tray().owner = nullptr;
}

void playWindowSound(const std::string& asset)
{
    if (!soundsEnabled) return;
    platform::playWaveFile(assetPath(asset));
}

void setSoundsEnabled(bool on)
{
    soundsEnabled = on;
}

void setDialogHost(std::unique_ptr<DialogHost> host)
{
    hostSlot() = std::move(host);
}

DialogHost& dialogHost()
{
    auto& host = hostSlot();
    // Setting a null host lands here on the next use and brings the system's back. The reference
    // returned holds only until setDialogHost() replaces the host.
    if (!host) host = detail::makeSystemDialogHost();
    return *host;
}

int messageBox(const std::string& text, int style, const std::string& title)
{
    return dialogHost().messageBox(text, style, title);
}

int screenWidth()
{
    if (screenOverride) return screenOverride->first;
    auto* s = QGuiApplication::primaryScreen();
    // 0 when no screen is attached, so a caller must not divide by it unchecked.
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
    // Checked before the cache, so a pinned time never gets into `last` and unpinning takes effect
    // at once.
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
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
    last = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    lastSecond = t;
    return last;
}

// The most specific answer wins: a pinned area, then the whole of a pinned screen, then the real
// one. With only the size pinned to 1024 by 768, the area is {0, 0, 1024, 768}, as if there were
// no panels.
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

void trayIconSet(Window& owner, const std::string& iconAsset, const std::string& tip)
{
    auto& t = tray();
    // Later calls reuse the icon and change only its owner, picture and tip. Connecting again
    // would report each click twice.
    if (!t.icon) {
        t.icon = std::make_unique<QSystemTrayIcon>();
        // The icon is also the context object, so the connection ends with it. The lambda captures
        // no window: the owner is looked up at the click, and a changed owner gets the next one.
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

// Tells what the program asked for, not whether a tray is there to show it; trayIconReachable()
// adds that.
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
    // QSystemTrayIcon does not take ownership, so the menu stays the control's. An icon made anew
    // after trayIconRemove() needs this call again.
    if (tray().icon) tray().icon->setContextMenu(menu.impl().menu.get());
}

std::string trayIconTip()
{
    return tray().icon ? tray().icon->toolTip().toStdString() : std::string();
}

// The event is dropped without an owner, with a destroyed one, or when no handler is bound. The
// owner is asked whether it is destroyed, so its Window object must still exist while it is
// registered here.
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
    // Not every platform reports where the icon is; the mouse position serves then. An icon of 24
    // by 24 at (100, 0) puts the menu at (111, 11).
    if (tray().icon && tray().icon->geometry().isValid()) at = tray().icon->geometry().center();
    // popup() returns at once, so the calling handler does not wait for a choice.
    m->popup(at);
}

std::string assetPath(const std::string& asset)
{
    // Worked out once, on the first call, and kept for the whole run. A first call before the
    // application object exists skips the search beside the program and settles on the built-in
    // folder.
    static const std::string root = [] {
        // Wins over every other place and is taken as it stands, without a look at whether the
        // folder exists.
        if (const char* env = std::getenv("ZELKO_ASSETS")) return std::string(env);
        // Beside the program in the build tree; under share/ once installed,
        // wherever the install was moved to.
        if (QCoreApplication::instance()) {
            const QString bin = QCoreApplication::applicationDirPath();
            // The first that is a folder wins. cleanPath() folds any step upwards:
            // /opt/bin/../share becomes /opt/share.
            for (const QString& folder : {bin + QStringLiteral("/assets"),
                                          bin + QStringLiteral("/" ZELKO_INSTALLED_ASSET_DIR)})
                if (QFileInfo(folder).isDir()) return QDir::cleanPath(folder).toStdString();
        }
        return std::string(ZELKO_DEFAULT_ASSET_DIR);
    }();
    return root + "/" + asset;
}

std::string trim(const std::string& s)
{
    return platform::trim(s);
}

std::string toLower(const std::string& s)
{
    return platform::lowerAscii(s);
}

// The first match wins if a name occurs twice. The pointer leads into `controls`, so it is good
// only while that list stays unchanged.
const ControlSpec* WindowSpec::find(const std::string& controlName) const
{
    for (const auto& c : controls)
        if (c.name == controlName) return &c;
    return nullptr;
}

}  // namespace tk
