#include "netbar/shell.h"

#include "netbar/edge.h"
#include "netbar/forms.h"
#include "netbar/start_page.h"
#include "platform/companions.h"
#include "toolkit/html_view.h"

namespace nimbrel {

void bindBar(tk::Window& bar)
{
    bar.onCreated([&bar] { place(bar); });
    bar.onMoved([&bar] { arm(bar); });
    bar.control("时钟1").onTick([&bar] { edgeTick(bar); });
    bar.control("图形按钮1").onClicked([&bar] {
        tk::setFocus(bar);
        bar.setWindowState(tk::WindowState::Minimised);
    });
    bar.control("图形按钮2").onClicked([&bar] {
        tk::setFocus(bar);
        tk::destroyWindow(&bar);
    });
    bar.control("图形按钮3").onClicked([] {
        if (!platform::startCompanion("Quorrin.exe"))
            tk::messageBox(platform::kNoMp3PlayerMessage, tk::MbInfoOk, platform::kNoMp3PlayerTitle);
    });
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
