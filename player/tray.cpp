#include "player/tray.h"

#include <string>

#include "platform/launcher.h"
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
    {"图形按钮12", "Quorrin.exe"},
    {"图形按钮11", "Brenvik.exe"},
    {"图形按钮8", "NimbrelXP版.exe"},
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
    platform::runProgram(commandLine);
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

    main.control("图形按钮10").onClicked([] {
        tk::setFocus(mainWindow());
        tk::destroyWindow(&mainWindow());
    });
    main.control("图形按钮9").onClicked([] {
        tk::setFocus(mainWindow());
        mainWindow().setWindowState(tk::WindowState::Minimised);
    });
    // The volume control starts when the button is released; its click does nothing more.
    main.control("图形按钮1").onLeftButtonUp([](const tk::MouseArgs&) { startCompanion("Sndvol32.exe"); });
    for (const CompanionButton& b : kCompanionButtons) {
        const char* commandLine = b.commandLine;
        main.control(b.button).onClicked([commandLine] { startCompanion(commandLine); });
    }
}

}  // namespace zelvora
