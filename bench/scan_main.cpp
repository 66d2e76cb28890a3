// Times the cleaner's real scan: its scan button's handler on its real window
// (offscreen), over the drive C: that the caller maps. Prints the seconds the
// handler took, writes the entries found to a file, then fills the results
// list to 200 000 entries and prints the resident memory. --searching scans
// without reading directories ahead, for comparison.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_scan ENTRIES_OUT [--fill|--searching]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZELKO_NO_SOUND", "1", 1);
    tk::Application app(argc, argv);
    tk::Window* main = brenvik::startCleaner(app);
    main->control("选择列表框1").setItemChecked(0, true);
    const bool fill = argc > 2 && std::string(argv[2]) == "--fill";
    if (argc > 2 && std::string(argv[2]) == "--searching") brenvik::state().readAhead = false;
    QElapsedTimer t;
    t.start();
    main->control("按钮1").click();
    const double seconds = t.nsecsElapsed() / 1e9;
    tk::Control& list = main->control("选择列表框2");
    std::ofstream out(argv[1]);
    for (int i = 0; i < list.count(); ++i) out << list.itemText(i) << '\n';
    std::printf("scan_seconds %.4f\nentries %d\n", seconds, list.count());
    if (fill) {
        const std::string sample = list.count() ? list.itemText(0) : std::string("C:\\some\\folder\\file.tmp");
        for (int i = list.count(); i < 200000; ++i) list.addItem(sample + std::to_string(i));
        std::printf("rss_kb_with_%d_entries %ld\n", list.count(), residentKb());
    }
    return 0;
}
