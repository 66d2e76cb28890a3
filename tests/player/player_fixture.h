// The player started on doubles: scripted dialogs, a media device that
// answers like a 320 x 240 video 2500 frames long, a memory mixer and a
// launcher that records command lines. Screen and mouse are pinned.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/mixer.h"
#include "player/forms.h"
#include "player/shell.h"
#include "player/state.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_mixer.h"

namespace zelvora::testing {

using Commands = std::vector<std::string>;

// SetUp installs the doubles before it starts the player, and TearDown takes them away after the
// window is gone. Tests steer the player through the queued dialog answers, destination and
// putCode, and read the results from the labels and the recorded commands.
class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs = &zelko::testing::installScriptedDialogs();
        media = &zelko::testing::installRecordingMedia();
        launcher = &zelko::testing::installRecordingLauncher();
        // The opener's copy of the pointer keeps this State alive, and every mixer it opens is
        // given the same one.
        auto mixer = std::make_shared<platform::MemoryMixer::State>();
        platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
        // True means the command was answered here; false leaves code and reply untouched.
        // destination and putCode are read at each command, so a test may change them after SetUp.
        media->answer = [this](const std::string& c, int& code, std::string& reply) {
            if (c == "status MCI length") reply = "2500";
            else if (c == "Where MCI destination") reply = destination;
            else if (c.rfind("put MCI window at ", 0) == 0) code = putCode;
            else if (c.rfind("set CDAudio door ", 0) == 0) code = 262;  // no drive with a tray motor
            else return false;
            return true;
        };
        tk::setScreenSizeOverride(std::make_pair(1280, 800));
        tk::setScreenAvailableAreaOverride(tk::Rect{0, 0, 1280, 800});
        tk::setMousePositionOverride(std::make_pair(500, 400));
        // state() outlives a single test, so it is reset before the player starts and can fill it.
        state() = PlayerState{};
        main = startPlayer(zelko::testing::testApp());
        ASSERT_NE(main, nullptr);
        video = videoWindow();
        // Commands sent while starting are dropped, so a test sees only those it causes.
        media->commands.clear();
    }

    void TearDown() override
    {
        // main is null if the start failed, and a test may have closed the window itself.
        if (main && !main->destroyed()) tk::destroyWindow(main);
        platform::setMixerOpener({});
        platform::setMediaEngine(nullptr);
        platform::setProgramLauncher(nullptr);
        tk::setScreenSizeOverride(std::nullopt);
        tk::setScreenAvailableAreaOverride(std::nullopt);
        tk::setMousePositionOverride(std::nullopt);
    }

    void open(const std::string& file)
    {
        // The answer must be queued before the click, because the click is what runs the dialog.
        dialogs->files.push_back(file);
        main->control("图形按钮2").click();
    }

    tk::Rect geometry(const tk::Window& w) const { return {w.left(), w.top(), w.width(), w.height()}; }
    std::string status() const { return main->control("标签5").caption(); }

    // The commands sent since the last call, then forgotten.
    Commands sent()
    {
        Commands out = std::move(media->commands);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        media->commands.clear();
        return out;
    }

    QWidget* widgetOf(const tk::Window& w, const char* control) const
    {
        // The result is null when either the window or the control is not found.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QString::fromStdString(w.name()))
                if (auto* c = top->findChild<QWidget*>(QString::fromUtf8(control))) return c;
        return nullptr;
    }

    // Presses and releases the left button on a control, as the user does.
    void pressAndRelease(QWidget* w)
    {
        const QPoint at(w->width() / 2, w->height() / 2);
        // Qt's last button argument is the state after the event: left held on the press, none on
        // the release. sendEvent returns only when the handlers have run.
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }

    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    zelko::testing::RecordingMediaEngine* media = nullptr;
    zelko::testing::RecordingLauncher* launcher = nullptr;
    tk::Window* main = nullptr;
    tk::Window* video = nullptr;
    std::string destination = "0 0 320 240";
    int putCode = 0;
};

}  // namespace zelvora::testing
