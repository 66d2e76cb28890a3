#include "netbar/shell.h"

#include "netbar/edge.h"
#include "netbar/forms.h"
#include "netbar/page_link.h"
#include "netbar/start_page.h"
#include "platform/command_line.h"
#include "platform/companions.h"
#include "toolkit/html_view.h"
#include "toolkit/single_instance.h"

namespace nimbrel {

void bindBar(tk::Window& bar)
{
    auto state = std::make_shared<BarState>();
    linkPage(bar, state);
    bar.onAboutToBeDestroyed([state] { unlinkPage(*state); });
    bar.onCreated([&bar] { place(bar); });
    bar.onMoved([&bar] { arm(bar); });
    bar.control(ctl::kEdgeTimer).onTick([&bar] { edgeTick(bar); });
    bar.control(ctl::kMinimiseButton).onClicked([&bar] {
        tk::setFocus(bar);
        bar.setWindowState(tk::WindowState::Minimised);
    });
    bar.control(ctl::kCloseButton).onClicked([&bar] {
        tk::setFocus(bar);
        tk::destroyWindow(&bar);
    });
    bar.control(ctl::kMp3PlayerButton).onClicked([] {
        if (!platform::startCompanion("Quorrin.exe"))
            tk::messageBox(platform::kNoMp3PlayerMessage, tk::MbInfoOk, platform::kNoMp3PlayerTitle);
    });
}

void showBar()
{
    tk::Window* bar = tk::findWindow(kBarWindow);
    if (!bar) return;
    bar->setVisible(true);
    bar->setWindowState(tk::WindowState::Normal);
    // Slid up to its last row, it comes down as the mouse at the edge brings it.
    if (bar->top() < 0) bar->setTop(0);
    tk::bringToFront(*bar);
}

tk::Window* startBar()
{
    const tk::WindowSpec form = barForm(startPage());
    tk::decodeAhead(form);
    tk::servePages(kPageHost, "nimbrel/page");
    return tk::loadWindow(form, bindBar);
}

int runBar(int argc, char** argv)
{
    // The bar opens no files: a later start only brings it back.
    const bool newInstance = platform::readCommandLine({argv, argv + argc}).newInstance;
    tk::enableHtmlView();
    // The bar hands no command line on to the browser engine.
    int programOnly = 1;
    tk::Application app(programOnly, argv);
    std::unique_ptr<tk::SingleInstance> instance;
    if (!newInstance) {
        instance = std::make_unique<tk::SingleInstance>("Nimbrel", tk::InstanceRequest{});
        if (instance->anotherRuns()) return instance->exitCode();
    }
    tk::Window* bar = startBar();
    if (instance) instance->onRequest([](const tk::InstanceRequest&) { showBar(); });
    app.run(bar);
    return 0;
}

}  // namespace nimbrel
