#include "cleaner/shell.h"

#include "cleaner/deletion.h"
#include "cleaner/drives.h"
#include "cleaner/forms.h"
#include "cleaner/junk_types.h"
#include "cleaner/log_page.h"
#include "cleaner/properties.h"
#include "cleaner/scan.h"
#include "cleaner/state.h"

namespace brenvik {

CleanerState& state()
{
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
    });
    main.onAboutToBeDestroyed([&main] { stopScan(main); });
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
    return tk::loadWindow(mainWindowForm(), bindMainWindow);
}

int runCleaner(int argc, char** argv)
{
    tk::Application app(argc, argv);
    app.run(startCleaner(app));
    return 0;
}

}  // namespace brenvik
