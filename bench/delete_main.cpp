// Times the cleaner's delete button on its real window (offscreen): scans the
// drive C: that the caller maps, ticks every entry, then clicks delete and
// prints the seconds the click took, how long the window's events waited at
// most meanwhile, what is left in the list and the number of log lines.
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

#include "bench/event_turns.h"
#include "cleaner/shell.h"
#include "toolkit/toolkit.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZELKO_NO_SOUND", "1", 1);
    tk::Application app(argc, argv);
    tk::Window* main = brenvik::startCleaner(app);
    main->control("选择列表框1").setItemChecked(0, true);
    main->control("按钮1").click();
    const int found = main->control("选择列表框2").count();
    main->control("按钮4").click();
    zelko::bench::EventTurns turns;
    QElapsedTimer t;
    turns.start();
    t.start();
    main->control("按钮3").click();
    const double seconds = t.nsecsElapsed() / 1e9;
    turns.stop();
    turns.print("delete");
    std::printf("entries %d\ndelete_seconds %.4f\nleft %d\nlog_lines %d\n", found, seconds,
                main->control("选择列表框2").count(), main->control("列表框1").count());
    return 0;
}
