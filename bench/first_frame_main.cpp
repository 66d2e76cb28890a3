// Times the player from the open command to the video's first picture on the
// screen: its real window on the X display, the file opened as the open button
// opens it (the device closed, opened in the video window, prepared and
// played), and the screen watched as the peer's is (frame_watch.h). The
// media engine is loaded by this first open, as in a player just started.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/frame_watch.h"
#include "platform/mixer.h"
#include "player/playback.h"
#include "player/shell.h"
#include "tests/support/memory_mixer.h"
#include "toolkit/toolkit.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_first_frame FILE\n");
        return 2;
    }
    setenv("ZELKO_NO_SOUND", "1", 1);  // the start-up chime is not what is measured
    tk::Application app(argc, argv);
    auto mixer = std::make_shared<platform::MemoryMixer::State>();
    platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
    tk::Window* main = zelvora::startPlayer(app);
    if (!main) return 1;
    for (int i = 0; i < 50; ++i) QApplication::processEvents();

    const auto start = zelko::bench::FrameWatch::Clock::now();
    zelvora::openFile(argv[1]);
    tk::Window* video = zelvora::videoWindow();
    if (!video || !video->handle()) return 1;
    zelko::bench::FrameWatch watch(video->handle());
    for (int i = 0; i < 10000 && !watch.seen(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool seen = watch.seen();
    if (seen)
        std::printf("first_frame_ms %.1f\n", std::chrono::duration<double, std::milli>(watch.when() - start).count());
    tk::destroyWindow(main);
    return seen ? 0 : 1;
}
