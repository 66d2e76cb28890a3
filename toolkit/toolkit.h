// The window toolkit the programs speak: forms, controls, events, timers and
// runtime services. Programs see no Qt type; everything runs on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/forms.h"

namespace tk {

class Window;

struct MouseArgs {
    int x = 0, y = 0;  // in the control's own pixels
    int keys = 0;      // 1 shift, 2 ctrl, 4 alt
};

// One control of a loaded window, addressed by its name.
class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    ~Control();

    const std::string& name() const;
    Kind kind() const;
    Window& window() const;

    int left() const;
    int top() const;
    int width() const;
    int height() const;
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    bool visible() const;
    void setVisible(bool v);
    bool disabled() const;
    void setDisabled(bool v);

    std::string caption() const;  // label, button, check box, group box; edit box text
    void setCaption(const std::string& text);
    bool checked() const;  // check box
    void setChecked(bool v);

    // Slider and progress bar. Setting the position never raises "position changed".
    int position() const;
    void setPosition(int v);
    int minimum() const;
    int maximum() const;

    // Timer: 0 stops it.
    int interval() const;
    void setInterval(int ms);

    // List boxes, tab control (pages) and menus (items).
    int count() const;
    std::string itemText(int index) const;
    void addItem(const std::string& text);
    void insertItem(int index, const std::string& text);
    void removeItem(int index);
    // Several items in one change, by their positions before it: linear
    // where removing them one by one would be quadratic.
    void removeItems(const std::vector<int>& indices);
    void clear();
    bool itemChecked(int index) const;
    void setItemChecked(int index, bool v);
    int selection() const;  // -1: none; tab control: current page
    void setSelection(int index);

    // Drive box ("c:"), directory box (a path).
    std::string drive() const;
    void setDrive(const std::string& drive);
    std::string path() const;
    void setPath(const std::string& path);

    // File dialog. The filter index counts the filter's file types from 1:
    // set, the dialog opens on that type; after open(), the type the user chose.
    // fileName() is the first file chosen; fileNames() every one, in order.
    std::string fileName() const;
    std::vector<std::string> fileNames() const;
    void setFileName(const std::string& name);
    std::string initialDirectory() const;
    void setInitialDirectory(const std::string& dir);
    std::string title() const;
    int filterIndex() const;
    void setFilterIndex(int index);
    bool open();  // true when a file was chosen

    // Events.
    void onClicked(std::function<void()> f);
    void onLeftButtonDown(std::function<void(const MouseArgs&)> f);
    void onLeftButtonUp(std::function<void(const MouseArgs&)> f);
    void onGotFocus(std::function<void()> f);
    void onPositionChanged(std::function<void()> f);  // user's moves only
    void onTick(std::function<void()> f);
    void onDriveChanged(std::function<void()> f);
    void onItemSelected(std::function<void()> f);
    void onItemClicked(std::function<void(int index)> f);  // menu items
    void onItemChecked(std::function<void(int index)> f);  // checked list items the user ticks or unticks

    // For tests: act as the user would, through the real widget.
    void click();
    void userSetPosition(int v);
    void chooseItem(int index);  // menu item; directory box: a double click on that folder

    // List items may carry a value: bytes kept beside the text, never shown.
    std::string itemValue(int index) const;
    void setItemValue(int index, const std::string& value);
    // What an item's tool tip says (and assistive technology reads); "" none.
    std::string itemToolTip(int index) const;
    void setItemToolTip(int index, const std::string& tip);
    // Inserts one unticked item per text at `index`, in the given order; values
    // pair with texts by position (missing ones are empty).
    void insertItems(int index, const std::vector<std::string>& texts, const std::vector<std::string>& values = {});
    // Removes every item `drop` says yes to; the rest keep their order. Linear in the count.
    void removeItemsWhere(const std::function<bool(int index)>& drop);

    struct Impl;
    explicit Control(std::unique_ptr<Impl> impl);
    Impl& impl() const { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

class Window {
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    const std::string& name() const;
    const WindowSpec& form() const;
    Control& control(const std::string& name) const;  // aborts on an unknown name: a form error
    Control* findControl(const std::string& name) const;
    std::vector<Control*> controls() const;
    bool destroyed() const;

    int left() const;
    int top() const;
    int width() const;
    int height() const;
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    int clientWidth() const;
    int clientHeight() const;
    bool visible() const;
    void setVisible(bool v);
    std::string title() const;
    void setTitle(const std::string& t);
    BorderStyle borderStyle() const;
    void setBorderStyle(BorderStyle b);
    WindowState windowState() const;
    void setWindowState(WindowState s);
    std::uintptr_t handle() const;  // the native window id; 0 on platforms without one
    // The window manager's frame around the window's own area, as last seen;
    // all 0 before the window was first framed, and without a frame.
    struct Margins {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    Margins frameMargins() const;

    // Events. Bind them in the binder passed to loadWindow so that "created" is seen.
    void onCreated(std::function<void()> f);
    void onCanClose(std::function<bool()> f);  // false keeps the window
    void onAboutToBeDestroyed(std::function<void()> f);
    void onMoved(std::function<void()> f);
    void onResized(std::function<void()> f);
    void onActivated(std::function<void()> f);
    void onFirstActivated(std::function<void()> f);
    // Minimised, maximised or restored, by the program, the user or the window manager.
    void onStateChanged(std::function<void()> f);
    // A double click of the left button on the window's own area.
    void onDoubleClicked(std::function<void()> f);
    void onTrayEvent(std::function<void(int action)> f);
    // Work that need not hold up the first frame: runs once the window's first
    // frame is on screen (a second after the call if it never paints).
    void afterFirstPaint(std::function<void()> f);
    // A right-button click anywhere on the window pops `menu` up at the mouse.
    void setContextMenu(Control& menu);
    // A key combination such as "Ctrl+L", pressed while the window is active.
    void onKey(const std::string& keys, std::function<void()> f);
    // Files dropped on the window: full native paths, their exact bytes.
    void onFilesDropped(std::function<void(const std::vector<std::string>& paths)> f);

    // A close request as the system makes it (Alt+F4, the title bar's close box).
    void requestClose();

    // The mouse pointer, over the window, hidden or shown again.
    void setPointerHidden(bool hidden);
    bool pointerHidden() const;

    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    Impl& impl() const { return *d_; }

private:
    void moveTo(int x, int y);
    std::unique_ptr<Impl> d_;
};

using Binder = std::function<void(Window&)>;

// Starts decoding the skin of a window about to be loaded on a thread of its
// own, so that building the window and opening what it needs overlap it.
void decodeAhead(const WindowSpec& form);
// Loads a window from its form. The binder runs before "created" fires.
// A modal load returns after the window has been destroyed (it then yields null).
Window* loadWindow(const WindowSpec& form, const Binder& bind = {}, Window* owner = nullptr, bool modal = false);
// A timer whose ticks only matter once `descriptor` reads ready (a platform's
// change signal) sleeps after each tick until it does, then ticks once more
// after its interval. Its interval, as the program sees it, stays as set.
// -1 makes it an ordinary timer again.
void wakeTimerOn(Control& timer, int descriptor);
// Runs `f` each time `descriptor` reads ready, until `owner` is destroyed.
// `f` takes what made it ready (a platform's status read does), or it runs
// again at once.
void onReadable(Window& owner, int descriptor, std::function<void()> f);
// Not a close request: "can close" is not asked; "about to be destroyed" runs.
void destroyWindow(Window* window);
// Every window loaded and not yet destroyed, by name; null if none.
Window* findWindow(const std::string& name);

void setFocus(Window& window);
void setFocus(Control& control);
void bringToFront(Window& window);
// Above the program's other windows, without taking the focus from the active one.
void raise(Window& window);
// Handles what is pending: input, timers, painting. A call within the period
// (8 ms by default) of the last one that did so returns at once; tests set 0
// to have every call handle what is pending.
void processPendingEvents();
// The same, holding input back until the handler that calls it is done: the
// windows repaint and answer the window system, and no other handler runs
// nested inside this one.
void processPendingEventsButInput();
void setPendingEventsPeriod(int ms);

// The program's frame: set up, then run the message loop until the start-up
// window is destroyed; the exit routine runs at the end.
class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    void registerExitRoutine(std::function<void()> f);
    // Runs the message loop until `startup` has been destroyed.
    int run(Window* startup);
    // Ends the program: runs the exit routine, then exits the process.
    [[noreturn]] void exit(int code);
    std::vector<std::string> arguments() const;

private:
    void runExitRoutine();
    std::function<void()> exitRoutine_;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Message boxes, modal windows and file dialogs go through one replaceable host.
enum MessageBoxStyle { MbErrorOk = 16, MbWarningOkCancel = 49, MbInfoOk = 64, MbInfoOkCancel = 65 };
constexpr int IDOK = 0;
constexpr int IDCANCEL = 1;

struct FileDialogRequest {
    std::string title;
    std::string filter;
    std::string defaultExtension;
    std::string initialDirectory;
    bool save = false;
    std::string fileName;     // in: the proposed name; out: the chosen path
    int filterIndex = 1;      // in: the file type shown first; out: the one chosen (from 1)
    Window* owner = nullptr;  // the dialog opens over it, modal to it
    bool multiple = false;    // several existing files may be chosen
    std::vector<std::string> fileNames;  // out: every chosen path, the first being fileName
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual int messageBox(const std::string& text, int style, const std::string& title) = 0;
    virtual bool fileDialog(FileDialogRequest& request) = 0;
    // Runs a modal window until it is destroyed.
    virtual void runModal(Window& window) = 0;
};
void setDialogHost(std::unique_ptr<DialogHost> host);  // null restores the system's
DialogHost& dialogHost();

int messageBox(const std::string& text, int style, const std::string& title);

// Screen, mouse and clock; tests may pin them.
int screenWidth();
int screenHeight();
int mouseX();
int mouseY();
struct DateTime {
    int year, month, day, hour, minute, second;
};
DateTime now();
void setScreenSizeOverride(std::optional<std::pair<int, int>> size);
void setMousePositionOverride(std::optional<std::pair<int, int>> pos);
// The part of the screen that windows may cover: without panels and docks.
Rect screenAvailableArea();
void setScreenAvailableAreaOverride(std::optional<Rect> area);
void setClockOverride(std::optional<DateTime> t);

// Notification area.
void trayIconSet(Window& owner, const std::string& iconAsset, const std::string& tip);
void trayIconRemove();
bool trayIconVisible();
// Whether a tray host shows the icon now, so that the user can reach its
// menu; false on a desktop without a tray, whatever the program asked.
bool trayIconReachable();
void setTrayHostOverride(std::optional<bool> present);  // for tests
// The menu a tray host shows by itself for the icon (StatusNotifier hosts
// list the application's menu); the tray event fires all the same.
void trayIconMenu(Control& menu);
std::string trayIconTip();
void popUpMenuAtTray(Control& menu);
// For tests: what the tray would report for a mouse action.
void simulateTrayEvent(int action);

// Sounds that windows play when they open; off in tests.
void setSoundsEnabled(bool on);

// The folder the asset names are relative to.
std::string assetPath(const std::string& asset);

}  // namespace tk
