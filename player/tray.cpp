#include "player/tray.h"

#include <string>
#include <string_view>

#include "platform/companions.h"
#include "platform/media.h"
#include "player/forms.h"

namespace zelvora {

namespace {

tk::Window& mainWindow() { return *tk::findWindow(kMainWindow); }
tk::Control& trayMenu() { return mainWindow().control(ctl::kTrayMenu); }
bool mainWindowLives() { return tk::findWindow(kMainWindow) != nullptr; }

// The CD commands name the drive by its type; their result is not kept.
void sendCd(const char* command)
{
    platform::mciSendString(command, nullptr, 0, 0);
}

void exitPlayer()
{
    tk::destroyWindow(&mainWindow());
}

struct MenuAction {
    const char* caption;
    void (*run)();
};

const MenuAction kMenuActions[] = {
    {"主窗口", toggleMainWindow},
    {"Quorrin", [] { startCompanion("Quorrin.exe"); }},
    {"Nimbrel", [] { startCompanion("NimbrelXP版.exe"); }},
    {"Brenvik", [] { startCompanion("Brenvik.exe"); }},
    {"弹出光驱", [] { sendCd("set CDAudio door open"); }},
    {"关闭光驱", [] { sendCd("set CDAudio door closed"); }},
    {"退出", exitPlayer},
};

struct CompanionButton {
    const char* button;
    const char* commandLine;
};

const CompanionButton kCompanionButtons[] = {
    {ctl::kMp3PlayerButton, "Quorrin.exe"},
    {ctl::kCleanerButton, "Brenvik.exe"},
    {ctl::kNetBarButton, "NimbrelXP版.exe"},
};

void chooseMenuItem(int index)
{
    if (!mainWindowLives()) return;  // a menu left open while the player ended
    const std::string caption = trayMenu().itemText(index);
    for (const MenuAction& action : kMenuActions)
        if (caption == action.caption) action.run();
}

}  // namespace

void startCompanion(const char* commandLine)
{
    // The MP3 player is the one companion a desktop may lack under every name: say so.
    if (!platform::startCompanion(commandLine) && std::string_view(commandLine) == "Quorrin.exe")
        tk::messageBox(platform::kNoMp3PlayerMessage, tk::MbInfoOk, platform::kNoMp3PlayerTitle);
}

// Minimised counts as not on the screen: the item then brings it back.
bool panelOnScreen()
{
    const tk::Window& main = mainWindow();
    return main.visible() && main.windowState() != tk::WindowState::Minimised;
}

void tickMainWindowItem()
{
    if (mainWindowLives()) trayMenu().setItemChecked(0, panelOnScreen());
}

void showMainWindow()
{
    if (!mainWindowLives()) return;
    // Hidden to the tray or minimised: brought back as the tray menu's "主窗口" brings it.
    if (!panelOnScreen())
        toggleMainWindow();
    else
        tk::bringToFront(mainWindow());
}

void toggleMainWindow()
{
    tk::Window& main = mainWindow();
    if (panelOnScreen()) {
        // Hidden, the panel comes back only through the tray icon's menu:
        // on a desktop with no tray to show the icon, it stays.
        if (!tk::trayIconReachable()) return;
        main.setVisible(false);
    } else {
        main.setVisible(true);
        main.setWindowState(tk::WindowState::Normal);  // a minimised window comes back restored
        tk::bringToFront(main);
    }
    tickMainWindowItem();
}

void bindTray(tk::Window& main)
{
    // Every mouse action on the icon, whichever it is, opens the same menu.
    main.onTrayEvent([](int) { tk::popUpMenuAtTray(trayMenu()); });
    main.control(ctl::kTrayMenu).onItemClicked(chooseMenuItem);
    // Whoever minimises or restores the panel, the item's tick follows.
    main.onStateChanged(tickMainWindowItem);

    main.control(ctl::kCloseButton).onClicked([] {
        tk::setFocus(mainWindow());
        tk::destroyWindow(&mainWindow());
    });
    main.control(ctl::kMinimiseButton).onClicked([] {
        tk::setFocus(mainWindow());
        mainWindow().setWindowState(tk::WindowState::Minimised);
    });
    // The volume control starts when the button is released; its click does nothing more.
    main.control(ctl::kSystemVolumeButton).onLeftButtonUp([](const tk::MouseArgs&) { startCompanion("Sndvol32.exe"); });
    for (const CompanionButton& b : kCompanionButtons) {
        const char* commandLine = b.commandLine;
        main.control(b.button).onClicked([commandLine] { startCompanion(commandLine); });
    }
}

}  // namespace zelvora
