// Times the playlist's real handlers on its real window (offscreen): auto
// search over the drive C: that the caller maps, then both delete buttons on
// a list of 100 000 entries, every other one ticked. Writes the names the
// search listed to a file so the caller can hold them against find's.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/mixer.h"
#include "player/playlist.h"
#include "player/shell.h"
#include "toolkit/toolkit.h"
#include "tests/support/memory_mixer.h"

namespace {

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// 100 000 entries, every other one ticked.
void fill(tk::Control& list)
{
    list.clear();
    for (int i = 0; i < 100000; ++i) {
        list.addItem("C:\\music\\track" + std::to_string(i) + ".mp3");
        list.setItemChecked(i, i % 2 == 0);
    }
}

double timeClick(tk::Control& button)
{
    QElapsedTimer t;
    t.start();
    button.click();
    return seconds(t);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_playlist NAMES_OUT [--deletes]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZELKO_NO_SOUND", "1", 1);
    tk::Application app(argc, argv);
    // The volume slider needs a mixer; its figures are not what is measured here.
    auto mixer = std::make_shared<platform::MemoryMixer::State>();
    platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
    tk::Window* main = zelvora::startPlayer(app);
    if (!main) return 1;
    zelvora::showPlaylist(true);
    tk::Window& playlist = *zelvora::playlistWindow();
    tk::Control& list = playlist.control("选择列表框1");
    playlist.control("目录框1").setPath("C:\\");

    const double search = timeClick(playlist.control("按钮3"));
    std::ofstream out(argv[1]);
    for (int i = list.count() - 1; i >= 0; --i) out << list.itemText(i) << '\n';
    std::printf("search_seconds %.4f\nentries %d\n", search, list.count());
    if (argc > 2 && std::string(argv[2]) == "--deletes") {
        // Pressed again: every name a second time, above the first 100 000.
        const double again = timeClick(playlist.control("按钮3"));
        std::printf("second_search_seconds %.4f (entries %d)\n", again, list.count());
    }

    // Usable afterwards: the shown list repaints and scrolls to its end.
    QElapsedTimer t;
    t.start();
    list.setSelection(list.count() - 1);
    QApplication::processEvents();
    std::printf("select_last_and_repaint_seconds %.4f\n", seconds(t));

    if (argc > 2 && std::string(argv[2]) == "--deletes") {
        fill(list);
        const double ticked = timeClick(playlist.control("按钮2"));
        const int leftTicked = list.count();
        fill(list);
        const double unticked = timeClick(playlist.control("按钮5"));
        std::printf("delete_ticked_seconds %.4f (left %d)\ndelete_unticked_seconds %.4f (left %d)\n", ticked,
                    leftTicked, unticked, list.count());
    }
    tk::destroyWindow(main);
    return 0;
}
