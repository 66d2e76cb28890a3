// Times the cleaner's real scan: its scan button's handler on its real window
// (offscreen), over the drive C: that the caller maps. Prints the seconds the
// handler took and how long the window's events waited at most meanwhile,
// writes the entries found to a file, and prints the resident memory with
// them in the results list. --fill N then fills the list to N entries and
// prints the memory again; --searching scans without reading directories
// ahead, for comparison.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/event_turns.h"
#include "cleaner/shell.h"
#include "cleaner/state.h"
#include "toolkit/toolkit.h"

namespace {
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void fill(tk::Control& list, int entries)
{
    const std::string sample = list.count() ? list.itemText(0) : std::string("C:\\some\\folder\\file.tmp");
    for (int i = list.count(); i < entries; ++i) list.addItem(sample + std::to_string(i));
    std::printf("rss_kb_with_%d_entries %ld\n", list.count(), residentKb());
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_scan ENTRIES_OUT [--searching] [--fill N]\n");
        return 2;
    }
    int fillTo = 0;
    bool searching = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--searching") == 0)
            searching = true;
        else if (std::strcmp(argv[i], "--fill") == 0 && i + 1 < argc)
            fillTo = std::atoi(argv[++i]);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZELKO_NO_SOUND", "1", 1);
    tk::Application app(argc, argv);
    tk::Window* main = brenvik::startCleaner(app);
    main->control("选择列表框1").setItemChecked(0, true);
    if (searching) brenvik::state().readAhead = false;
    zelko::bench::EventTurns turns;
    QElapsedTimer t;
    turns.start();
    t.start();
    main->control("按钮1").click();
    const double seconds = t.nsecsElapsed() / 1e9;
    turns.stop();
    tk::Control& list = main->control("选择列表框2");
    std::printf("scan_seconds %.4f\nentries %d\n", seconds, list.count());
    turns.print("scan");
    {
        std::ofstream out(argv[1]);
        for (int i = 0; i < list.count(); ++i) out << list.itemText(i) << '\n';
    }
    std::printf("rss_kb_with_%d_entries %ld\n", list.count(), residentKb());
    if (fillTo > 0) fill(list, fillTo);
    return 0;
}
