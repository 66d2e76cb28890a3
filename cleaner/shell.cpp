/*
 * Carries the cleaner from start to exit. A start either ends early because another cleaner runs,
 * or resets the shared CleanerState, loads the main window and enters the event loop. The loader
 * is given bindMainWindow, which attaches the window's own handlers and lets scanning, properties,
 * deletion and the log page attach theirs. The state is reset once more by the exit routine.
 */
#include "cleaner/shell.h"

#include "cleaner/choices.h"
#include "cleaner/deletion.h"
#include "cleaner/drives.h"
#include "cleaner/forms.h"
#include "cleaner/junk_types.h"
#include "cleaner/log_page.h"
#include "cleaner/properties.h"
#include "cleaner/scan.h"
#include "cleaner/state.h"
#include "platform/command_line.h"
#include "toolkit/single_instance.h"

namespace brenvik {

CleanerState& state()
{
    // Built on the first call and kept until the process ends; a reset assigns to the same object,
    // so references taken earlier stay valid.
    static CleanerState s;
    return s;
}

namespace {

void openAbout(tk::Window& main)
{
    tk::loadWindow(
        aboutWindowForm(),
        [](tk::Window& about) { about.control(ctl::kAboutCloseButton).onClicked([&about] { tk::destroyWindow(&about); }); },
        &main, true);
}

}  // namespace

void bindMainWindow(tk::Window& main)
{
    main.onCreated([&main] {
        main.control(ctl::kStatusLabel).setCaption("请选择要清理的项目");
        setUpJunkTypes(main);
        describeDrives(main);
        recallChoices(main);
    });
    main.onAboutToBeDestroyed([&main] {
        rememberChoices(main);
        stopScan(main);
    });
    main.control(ctl::kCloseButton).onClicked([&main] {
        tk::setFocus(main);
        tk::destroyWindow(&main);
    });
    main.control(ctl::kMinimiseButton).onClicked([&main] {
        tk::setFocus(main);
        main.setWindowState(tk::WindowState::Minimised);
    });
    main.control(ctl::kExitButton).onClicked([&main] { tk::destroyWindow(&main); });
    main.control(ctl::kAboutButton).onClicked([&main] { openAbout(main); });
    bindScan(main);
    bindProperties(main);
    bindDeletion(main);
    bindLogPage(main);
}

void exitRoutine()
{
    state() = CleanerState{};
}

tk::Window* startCleaner(tk::Application& app)
{
    state() = CleanerState{};
    app.registerExitRoutine(exitRoutine);
    tk::decodeAhead(mainWindowForm());
    return tk::loadWindow(mainWindowForm(), bindMainWindow);
}

void showCleaner()
{
    // A request can come when there is no main window, and is then dropped.
    tk::Window* main = tk::findWindow(kMainWindow);
    if (!main) return;
    main->setVisible(true);
    main->setWindowState(tk::WindowState::Normal);
    tk::bringToFront(*main);
}

int runCleaner(int argc, char** argv)
{
    tk::Application app(argc, argv);
    // The cleaner opens no files: a later start only brings the window back.
    std::unique_ptr<tk::SingleInstance> instance;
    // With newInstance given, instance stays null, so this start neither looks for another cleaner
    // nor answers later ones.
    if (!platform::readCommandLine({argv, argv + argc}).newInstance) {
        instance = std::make_unique<tk::SingleInstance>("Brenvik", tk::InstanceRequest{});
        if (instance->anotherRuns()) return instance->exitCode();
    }
    tk::Window* main = startCleaner(app);
    // Set after startCleaner, so that the window a request looks for has been loaded.
    if (instance) instance->onRequest([](const tk::InstanceRequest&) { showCleaner(); });
    app.run(main);
    return 0;
}

}  // namespace brenvik
