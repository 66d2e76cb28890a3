/*
 * Starts the player, ties its windows together and takes them down again. runPlayer first settles
 * whether this process should run at all, then startPlayer loads the main window, whose created
 * handler loads the video and playlist windows and restores what was remembered. The window
 * pointers and the one PlayerState are reached from the other files through the accessors here.
 * videoWindow and playlistWindow give null until that handler has run, and mainControl needs the
 * main window to be bound.
 */
#include "player/shell.h"

#include "platform/command_line.h"
#include "platform/media.h"
#include "platform/text.h"
#include "player/forms.h"
#include "player/memory.h"
#include "player/playback.h"
#include "player/playlist.h"
#include "player/position.h"
#include "player/remote.h"
#include "player/state.h"
#include "player/tray.h"
#include "player/video.h"
#include "player/volume.h"
#include "toolkit/single_instance.h"

namespace zelvora {

namespace {
tk::Window* mainWin = nullptr;
tk::Window* video = nullptr;
tk::Window* playlist = nullptr;
// The files named at start join the playlist after what it kept from last time.
void appendStartupFiles()
{
    std::vector<std::string> files;
    for (const std::string& f : state().startupFiles)
        if (const std::string file = platform::trim(f); !file.empty()) files.push_back(file);
    if (!files.empty()) addEntries(files);
}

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
    // Set before anything else, because the created handler's recall reaches the file dialog
    // through mainControl.
    mainWin = &main;
    main.onCreated([&main] {
        auto& s = state();
        video = tk::loadWindow(videoWindowForm(), bindVideoWindow);
        main.control(ctl::kVolumeSlider).setPosition(sliderFromVolume(getVolume()));
        video->setVisible(false);
        playlist = tk::loadWindow(playlistWindowForm(), bindPlaylistWindow);
        playlist->setVisible(false);
        // Both windows must be loaded by now: recallPlayer returns without them, and
        // appendStartupFiles writes straight into the playlist.
        recallPlayer();
        appendStartupFiles();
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
        // Paused, stopped or with nothing open, the close goes through.
        return true;
    });

    main.onAboutToBeDestroyed([] {
        // Comes first, while the playlist and video windows are still there to be read.
        rememberPlayer();
        // The media was opened with the video window as its parent, so the device is closed before
        // that window goes.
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

tk::Window* startPlayer(tk::Application& app, const std::vector<std::string>& startupFiles)
{
    // The list is kept from being empty: with no file named it holds one empty string, which the
    // playlist and the first activation both pass over.
    state().startupFiles = startupFiles.empty() ? std::vector<std::string>{""} : startupFiles;
    app.registerExitRoutine(exitRoutine);
    tk::decodeAhead(mainWindowForm());
    if (!openVolumeMixer()) return nullptr;
    return tk::loadWindow(mainWindowForm(), bindMainWindow);
}

void takeHandOver(const std::vector<std::string>& files)
{
    if (files.empty()) {
        showMainWindow();
        return;
    }
    // All the files join the list but only the first one plays, and as the user's own choice it
    // ends a running sequence.
    addEntries(files);
    openByUser(files.front());
}

int runPlayer(int argc, char** argv)
{
    tk::Application app(argc, argv);
    // Read from the bytes themselves: a file name need not be UTF-8.
    const platform::CommandLine line = platform::readCommandLine({argv, argv + argc});
    std::unique_ptr<tk::SingleInstance> instance;
    if (!line.newInstance) {
        // The files travel with the request, so a player already running can take them over in
        // takeHandOver while this process leaves before loading a window.
        instance = std::make_unique<tk::SingleInstance>("Zelvora", tk::InstanceRequest{line.files});
        if (instance->anotherRuns()) return instance->exitCode();
    }
    platform::setSoundClientName("Zelvora");
    tk::Window* main = startPlayer(app, line.files);
    if (!main) app.exit(0);
    if (instance) instance->onRequest([](const tk::InstanceRequest& r) { takeHandOver(r.files); });
    // The media keys can wait for the first frame.
    std::unique_ptr<tk::MediaRemote> remote;
    // The remote is held by runPlayer rather than by the callback, so it stays registered until
    // the event loop has ended.
    main->afterFirstPaint([&remote] { remote = startRemote(); });
    app.run(main);
    return 0;
}

}  // namespace zelvora
