#include "netbar/shell.h"

#include "netbar/edge.h"
#include "netbar/forms.h"
#include "netbar/start_page.h"
#include "platform/launcher.h"
#include "toolkit/html_view.h"

namespace nimbrel {

void bindBar(tk::Window& bar)
{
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
    // Not found or not started: nothing to tell the user.
    bar.control(ctl::kMp3PlayerButton).onClicked([] { platform::runProgram("Quorrin.exe"); });
}

tk::Window* startBar()
{
    tk::servePages(kPageHost, "nimbrel/page");
    return tk::loadWindow(barForm(startPage()), bindBar);
}

int runBar(int, char** argv)
{
    tk::enableHtmlView();
    // The bar reads no command line, and hands none on to the browser engine.
    int programOnly = 1;
    tk::Application app(programOnly, argv);
    app.run(startBar());
    return 0;
}

}  // namespace nimbrel
