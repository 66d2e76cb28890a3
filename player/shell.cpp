#include "player/shell.h"

#include "platform/media.h"
#include "player/forms.h"
#include "player/playback.h"
#include "player/playlist.h"
#include "player/position.h"
#include "player/remote.h"
#include "player/state.h"
#include "player/tray.h"
#include "player/video.h"
#include "player/volume.h"

namespace zelvora {

namespace {
tk::Window* mainWin = nullptr;
tk::Window* video = nullptr;
tk::Window* playlist = nullptr;
}  // namespace

PlayerState& state()
{
    static PlayerState s;
    return s;
}

tk::Window* videoWindow() { return video; }
tk::Window* playlistWindow() { return playlist; }
tk::Control& mainControl(const char* name) { return mainWin->control(name); }

void bindMainWindow(tk::Window& main)
{
    mainWin = &main;
    main.onCreated([&main] {
        auto& s = state();
        video = tk::loadWindow(videoWindowForm(), bindVideoWindow);
        main.control(ctl::kVolumeSlider).setPosition(sliderFromVolume(getVolume()));
        video->setVisible(false);
        playlist = tk::loadWindow(playlistWindowForm(), bindPlaylistWindow);
        playlist->setVisible(false);
        s.lastMciResult = 1;
        tk::trayIconSet(main, mainWindowForm().icon, "Zelvora系统功能");
        tk::trayIconMenu(main.control(ctl::kTrayMenu));
        main.control(ctl::kTrayMenu).setItemChecked(0, true);
    });

    main.onCanClose([&main] {
        if (state().playing == Playing::Yes) {
            // Playback goes on; the player stays in the tray.
            main.setWindowState(tk::WindowState::Minimised);
            return false;
        }
        return true;
    });

    main.onAboutToBeDestroyed([] {
        state().lastMciResult = platform::mciSendString("close all", nullptr, 0, 0);
        tk::destroyWindow(video);
        tk::destroyWindow(playlist);
        tk::trayIconRemove();
    });

    bindVolume(main);
    bindPlayback(main);
    bindPosition(main);
    bindPlaylistToMain(main);
    bindFullScreen(main);
    bindTray(main);
}

void exitRoutine()
{
    // Keeps the mixer handle: it is released with the process.
    auto& s = state();
    const auto mixer = s.mixerHandle;
    s = PlayerState{};
    s.mixerHandle = mixer;
}

tk::Window* startPlayer(tk::Application& app, const std::string& startupFile)
{
    state().startupFiles = {startupFile};
    app.registerExitRoutine(exitRoutine);
    if (!openVolumeMixer()) return nullptr;
    return tk::loadWindow(mainWindowForm(), bindMainWindow);
}

int runPlayer(int argc, char** argv)
{
    tk::Application app(argc, argv);
    // The first argument, when there is one, is a file to play at once.
    const auto args = app.arguments();
    tk::Window* main = startPlayer(app, args.size() > 1 ? args[1] : std::string());
    if (!main) app.exit(0);
    // The media keys can wait for the first frame.
    std::unique_ptr<tk::MediaRemote> remote;
    if (main) main->afterFirstPaint([&remote] { remote = startRemote(); });
    app.run(main);
    return 0;
}

}  // namespace zelvora
