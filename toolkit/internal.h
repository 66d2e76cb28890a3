// State behind the public Window and Control. Private to toolkit/.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QListWidget>
#include <QMenu>
#include <QRegion>
#include <QSocketNotifier>

#include <map>
#include <optional>
#include <memory>
#include <vector>

#include "toolkit/toolkit.h"
#include "toolkit/widgets.h"

namespace tk {

struct Control::Impl {
    Window* window = nullptr;
    ControlSpec form;
    QPointer<QWidget> widget;  // null for timers, menus and file dialogs
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<QSocketNotifier> wake;  // a timer that sleeps until this reads ready
    std::unique_ptr<QMenu> menu;
    std::vector<QAction*> actions;  // menu items, separators included
    int interval = 0;
    bool settingPosition = false;
    bool visibleIntent = true;
    std::optional<std::string> rawCaption;  // the exact bytes last set, for texts that are not UTF-8
    // File dialog state.
    std::string fileName, initialDirectory;
    std::vector<std::string> fileNames;
    int filterIndex = 1;
    // Directory and drive boxes.
    std::string drive, path;

    std::function<void()> clicked, gotFocus, positionChanged, tick, driveChanged, itemSelected;
    std::function<void(const MouseArgs&)> leftDown, leftUp;
    std::function<void(int)> itemClicked;
};

struct Window::Impl {
    WindowSpec form;
    QPointer<detail::FormWidget> widget;
    std::vector<std::unique_ptr<Control>> controls;
    std::map<std::string, Control*> byName;
    bool destroyed = false;
    bool firstActivationSeen = false;
    bool visibleIntent = true;
    BorderStyle border = BorderStyle::Normal;
    Window::Margins lastFrame;  // the window manager's frame as last seen
    bool frameAsked = false;    // the window manager was asked for it once
    std::function<void()> created, aboutToBeDestroyed, moved, resized, activated, firstActivated, stateChanged;
    std::function<bool()> canClose;
    std::function<void(int)> trayEvent;
    std::vector<std::function<void()>> goneHooks;  // run once the window is destroyed
};

// Plays a window's opening sound once it has painted, unless sounds are off.
void playWindowSound(const std::string& asset);

namespace detail {
void buildControls(Window& window, Window::Impl& impl);
// The directory box's list, which keeps `path` (the box's own) where the user goes.
QListWidget* makeFolderList(std::string& path, QWidget* parent);
void showFolder(QListWidget* list, const std::string& path);
void applyBorder(QWidget* w, BorderStyle b);
void applyFont(QWidget* w, const Font& font);
// The window's outline: its rectangle less the areas of colour `cut` that
// reach its corners in the picture. Rows and columns past the picture's edge
// repeat the cut of its last row or column, so the outline stays smooth.
QRegion outlineOf(const QImage& picture, QSize window, QColor cut);
// Held while Qt starts: Qt's X11 platform wherever there is an X display,
// unless the user chose a platform.
class XwaylandPreference {
public:
    XwaylandPreference();
    ~XwaylandPreference();
    XwaylandPreference(const XwaylandPreference&) = delete;
    XwaylandPreference& operator=(const XwaylandPreference&) = delete;

private:
    bool chosen_ = false;
};
// False on Wayland, where the compositor alone places windows.
bool windowsPlaceThemselves();
// Where windows cannot place themselves, a window without a border sized to
// the whole screen is shown full screen, the only way it can cover it; a
// border or another size takes it out again.
void followFullScreen(Window::Impl& window);
// The live window whose handle() is `handle`; null if none.
Window* windowByHandle(std::uintptr_t handle);
// Said once Qt is up: its display connection and the host that paints
// pictures into windows, for the media engine; gone before Qt goes.
void connectVideoOutput();
void disconnectVideoOutput();
// On X11: the window holds screen row 0, so that it may slide up past the top.
void holdTopRow(QWidget* w);
// HTML views come from a library of their own; it installs their maker.
using HtmlViewMaker = QWidget* (*)(Control::Impl& control, QWidget* parent);
void setHtmlViewMaker(HtmlViewMaker maker);
// Application set-up: Qt's own texts in Chinese, its font unhinted, dialog owners.
void installQtTranslations();
void installUnhintedFont();
// The installed family a form's face stands for; other names as they are.
QString installedFamily(const std::string& face);
// A window's font: what its form names, the toolkit's default for the rest.
Font windowFont(const Font& named);
void trackDialogOwners();
// Removes the tray icon; before Qt itself goes.
void releaseTrayIcon();
std::unique_ptr<DialogHost> makeSystemDialogHost();
// A timer with a wake descriptor sleeps after each tick; these keep it so.
void sleepAfterTick(Control::Impl& timer);
void stopWaking(Control::Impl& timer);
}  // namespace detail

}  // namespace tk
