// The player on the session bus, driven from outside by gdbus as a desktop's
// media widget drives it, with the real media engine. Runs under its own
// private session bus (dbus-run-session); one case starts a bus of its own to
// take it away.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMenu>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>

#include <gtest/gtest.h>

#include "platform/media.h"
#include "platform/mixer.h"
#include "player/forms.h"
#include "player/playlist.h"
#include "player/remote.h"
#include "player/shell.h"
#include "player/state.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_mixer.h"

using namespace zelvora;
namespace fs = std::filesystem;

namespace {

const char* const kName = "org.mpris.MediaPlayer2.zelvora";
const char* const kPlaying = "正在播放文件";
const char* const kPaused = "暂停状态";

// Runs the event loop as the program does, blocking between events, so that
// what waits for the loop to go idle runs too; stops when `done` holds or at
// the deadline, and says whether it held.
bool loopUntil(const std::function<bool()>& done, int ms = 8000)
{
    // The condition is tested before the deadline and before the first turn, so one that holds
    // already returns true without running the loop. Each turn lasts about 10 ms, until the timer
    // quits it.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= ms) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// ok stands for a normal exit with code 0. A call that the player refuses gives false, with the
// D-Bus error name in err.
struct Reply {
    bool ok = false;
    std::string out, err;
};

// One gdbus call to `dest`, answered while the player's loop runs.
Reply call(const std::string& dest, const QStringList& method, const QString& path = "/org/mpris/MediaPlayer2")
{
    QProcess p;
    const QString to = QString::fromStdString(dest);
    p.start("gdbus", QStringList{"call", "--session", "--dest", to, "--object-path", path, "--method"} + method);
    // The player that must answer lives in this process, so its event loop has to run while gdbus
    // waits. Blocking on the process here would keep the reply from ever being sent.
    const bool ended = loopUntil([&p] { return p.state() == QProcess::NotRunning; }, 10000);
    // Past the deadline the process is killed and waited for, so that it is not still running when
    // p goes out of scope.
    if (!ended) p.kill(), p.waitForFinished();
    return {ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

std::optional<long long> int64After(const std::string& text, const std::string& key)
{
    // The search takes the first int64 after the key on the same line. With an empty key it is the
    // first in the reply: "(<int64 2000000>,)" gives 2000000. The key is used as a regular
    // expression.
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(key + R"(.*?<int64 (-?\d+)>)"))) return std::nullopt;
    return std::stoll(m[1]);
}

// SetUp starts the player but not the remote. Tests call startRemote() themselves, since some of
// them must first arrange the bus it will find.
class RemoteOnBus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / ("zelvora-remote-" + std::to_string(::getpid()));
        fs::create_directories(dir / "带 空格");
        const std::string make = std::string(ZELKO_SOURCE_DIR) + "/scripts/make-media ";
        // The first file lasts 4 seconds and the second 3, figures that the length and seek checks
        // build on. Spaces and Chinese characters in folder and file names put the URI escaping to
        // the test.
        for (const auto& [path, seconds] : {std::pair{&first, 4}, std::pair{&second, 3}}) {
            *path = (dir / "带 空格" / (path == &first ? "一 号.mp3" : "二号.mp3")).string();
            // The path goes through a shell, hence the single quotes around a name with spaces in
            // it.
            ASSERT_EQ(std::system((make + "'" + *path + "' " + std::to_string(seconds) + " 2>/dev/null").c_str()), 0);
        }
        // The name ends like a sound file but the content is plain text, so it passes a check for
        // existence and fails when opened.
        text = (dir / "notes.mp3").string();
        std::ofstream(text) << "not a sound at all\n";
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override
    {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "runs under dbus-run-session";
        dialogs = &zelko::testing::installScriptedDialogs();
        platform::setMediaEngine(nullptr);
        auto mixer = std::make_shared<platform::MemoryMixer::State>();
        platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
        state() = PlayerState{};
        main = startPlayer(zelko::testing::testApp());
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        // The remote goes first, before the window whose state it reports. This also runs after a
        // skipped SetUp, when both pointers are still null.
        remote.reset();
        if (main && !main->destroyed()) tk::destroyWindow(main);
        platform::setMixerOpener({});
    }

    // The caption in the main window is what the tests compare with the bus, so the two views of
    // the player are checked against each other.
    std::string status() const { return main->control("标签5").caption(); }
    Reply player(const QString& method, const QStringList& args = {})
    {
        // "--": a negative number is an argument, not an option.
        return call(remote->busName(), QStringList{"org.mpris.MediaPlayer2.Player." + method, "--"} + args);
    }
    // The reply is returned as gdbus prints it, for example "(<'Paused'>,)" with a line end, and
    // the tests compare that whole text.
    std::string get(const char* property)
    {
        return call(remote->busName(), {"org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", property}).out;
    }
    // MPRIS counts in microseconds, so 2 seconds read as 2000000. A reply without a number gives
    // -1.
    long long position() { return int64After(get("Position"), "").value_or(-1); }
    static QString uri(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded); }
    void openByBus(const std::string& path)
    {
        // The reply comes after the file has been opened, so the caption can be checked at once
        // without waiting.
        const Reply r = player("OpenUri", {uri(path)});
        ASSERT_TRUE(r.ok) << r.err;
        ASSERT_EQ(status(), kPlaying);
    }

    static inline fs::path dir;
    static inline std::string first, second, text;
    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    tk::Window* main = nullptr;
    std::unique_ptr<tk::MediaRemote> remote;
};

TEST_F(RemoteOnBus, PlaysPausesSeeksAndStopsAsTheWindowShows)
{
    remote = startRemote();
    ASSERT_EQ(remote->busName(), kName);
    openByBus(first);
    EXPECT_EQ(get("PlaybackStatus"), "(<'Playing'>,)\n");

    const std::string all = call(kName, {"org.freedesktop.DBus.Properties.GetAll", "org.mpris.MediaPlayer2.Player"}).out;
    EXPECT_NE(all.find("'xesam:title': <'一 号'>"), std::string::npos) << all;
    EXPECT_NE(all.find("'xesam:url': <'" + uri(first).toStdString() + "'>"), std::string::npos) << all;
    // SetPosition needs the id of the track now open, so it is taken from the player's own reply.
    // The match refers into `all`, which therefore has to stay alive until the id is copied.
    const std::regex track(R"('mpris:trackid': <objectpath '([^']+)'>)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(all, found, track)) << all;
    const std::string trackId = found[1];
    // 4000000 microseconds are the 4 seconds the file was made with, give or take 0.15 seconds.
    EXPECT_NEAR(int64After(all, "mpris:length").value_or(0), 4'000'000, 150'000) << all;
    EXPECT_TRUE(int64After(all, "'Position'").has_value()) << all;
    EXPECT_NE(all.find("'PlaybackStatus': <'Playing'>"), std::string::npos) << all;

    // Pausing first keeps the position still, so the checks that follow measure the seeks and not
    // the time that passes between calls.
    ASSERT_TRUE(player("Pause").ok);
    EXPECT_EQ(status(), kPaused);
    EXPECT_EQ(get("PlaybackStatus"), "(<'Paused'>,)\n");

    ASSERT_TRUE(player("SetPosition", {QString::fromStdString(trackId), "2000000"}).ok);
    EXPECT_NEAR(position(), 2'000'000, 100'000);
    // A stale track, a place past the end or before the start: ignored.
    for (const auto& [id, at] : {std::pair<std::string, const char*>{"/org/zelko/zelvora/track/999", "500000"},
                                 {trackId, "9000000"},
                                 {trackId, "-5"}}) {
        // Ignored does not mean refused: the call succeeds and the position stays at 2 seconds.
        ASSERT_TRUE(player("SetPosition", {QString::fromStdString(id), at}).ok);
        EXPECT_NEAR(position(), 2'000'000, 100'000) << id << " at " << at;
    }
    // Seek is relative: 2000000 - 1500000 gives 500000. The next one would land 8.5 seconds before
    // the start and stops at 0.
    ASSERT_TRUE(player("Seek", {"-1500000"}).ok);
    EXPECT_NEAR(position(), 500'000, 100'000);
    ASSERT_TRUE(player("Seek", {"-9000000"}).ok);
    EXPECT_NEAR(position(), 0, 100'000);
    // Offsets at the ends of their range: past the end with nothing next, and before the start.
    ASSERT_TRUE(player("SetPosition", {QString::fromStdString(trackId), "2000000"}).ok);
    // This is the largest signed 64-bit number, so adding it to a position of 2000000 would
    // overflow. It has to count as a place past the end, which MPRIS treats like Next; with no
    // next track nothing moves.
    ASSERT_TRUE(player("Seek", {"9223372036854775807"}).ok);
    EXPECT_NEAR(position(), 2'000'000, 100'000) << "past the end, and no next track";
    ASSERT_TRUE(player("Seek", {"-9223372036854775808"}).ok);
    EXPECT_NEAR(position(), 0, 100'000);

    ASSERT_TRUE(player("PlayPause").ok);
    EXPECT_EQ(status(), kPlaying);
    EXPECT_EQ(get("PlaybackStatus"), "(<'Playing'>,)\n");

    // After a stop the status, the caption and the metadata change together, with the track id
    // becoming the one MPRIS reserves for no track.
    ASSERT_TRUE(player("Stop").ok);
    EXPECT_EQ(status(), "尚未打开任何文件");
    EXPECT_EQ(get("PlaybackStatus"), "(<'Stopped'>,)\n");
    EXPECT_NE(get("Metadata").find("/org/mpris/MediaPlayer2/TrackList/NoTrack"), std::string::npos);
    // Play opens the stopped file again, from its start.
    EXPECT_EQ(get("CanPlay"), "(<true>,)\n");
    ASSERT_TRUE(player("Play").ok);
    EXPECT_EQ(status(), kPlaying);
    EXPECT_EQ(get("PlaybackStatus"), "(<'Playing'>,)\n");
    EXPECT_LT(position(), 1'000'000);
}

TEST_F(RemoteOnBus, RefusesWhatItCannotOpenAndCarriesOn)
{
    remote = startRemote();
    openByBus(first);
    struct Case {
        QString uri;
        const char* error;
    };
    const Case refused[] = {
        {"http://example.com/a.mp3", "InvalidArgs"},
        {"file:///no/such/folder/a.mp3", "InvalidArgs"},
        {"file://elsewhere" + uri(first).mid(7), "InvalidArgs"},
        {"%%zz not a uri", "InvalidArgs"},
        {"file://[bad/a.mp3", "InvalidArgs"},
        {"", "InvalidArgs"},
    };
    for (const Case& c : refused) {
        const Reply r = player("OpenUri", {c.uri});
        EXPECT_FALSE(r.ok) << c.uri.toStdString();
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.uri.toStdString() << ": " << r.err;
        // These addresses are turned down before the player gives up its current file, so the
        // music goes on.
        EXPECT_EQ(status(), kPlaying) << "what played stops for " << c.uri.toStdString();
    }
    // A file that is there but no media: the player shows nothing open.
    const Reply r = player("OpenUri", {uri(text)});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.err.find("Failed"), std::string::npos) << r.err;
    // Here the open itself was tried and failed, so the file that played before is no longer open
    // either.
    EXPECT_EQ(status(), "无媒体...请载入信息");
    EXPECT_EQ(get("PlaybackStatus"), "(<'Stopped'>,)\n");
    // A wrong argument type is an error too, and the player still plays a good one.
    EXPECT_FALSE(call(kName, {"org.mpris.MediaPlayer2.Player.Seek", "'soon'"}).ok);
    openByBus(second);
}

TEST_F(RemoteOnBus, AnnouncesThePauseButtonPress)
{
    remote = startRemote();
    QProcess monitor;
    monitor.start("gdbus", {"monitor", "--session", "--dest", kName, "--object-path", "/org/mpris/MediaPlayer2"});
    QByteArray seen;
    // Output is collected across reads, so a text that arrives in two pieces is still found. The
    // loop runs meanwhile, which lets the player send its signals.
    auto saw = [&](const char* text) {
        return loopUntil([&] {
            seen += monitor.readAllStandardOutput();
            return seen.contains(text);
        });
    };
    ASSERT_TRUE(saw("Monitoring signals")) << seen.toStdString();
    // Opened by hand; the monitor hears the start, so it is listening.
    dialogs->files.push_back(first);
    main->control("图形按钮2").click();
    ASSERT_TRUE(saw("'PlaybackStatus': <'Playing'>")) << seen.toStdString();
    // Emptied so that the search below can match nothing but what arrives after the button is
    // pressed.
    seen.clear();
    main->control("图形按钮6").click();
    ASSERT_EQ(status(), kPaused);
    // The closing brace right after the status is part of the expected text: the signal must carry
    // this one property and no others.
    EXPECT_TRUE(saw("org.freedesktop.DBus.Properties.PropertiesChanged ('org.mpris.MediaPlayer2.Player', "
                    "{'PlaybackStatus': <'Paused'>}"))
        << seen.toStdString();
    monitor.kill();
    monitor.waitForFinished();
}

TEST_F(RemoteOnBus, NextAndPreviousStepThroughThePlaylistSequence)
{
    remote = startRemote();
    tk::Control& list = playlistWindow()->control("选择列表框1");
    // The entries have no value and no tick, so their texts are the paths and both take part in
    // the sequence.
    list.insertItems(0, {first, second});
    playInOrder();
    ASSERT_EQ(status(), kPlaying);
    // The whole metadata reply is fetched, and the tests look for the file's name in it.
    auto title = [this] { return get("Metadata"); };
    EXPECT_EQ(get("CanGoNext"), "(<true>,)\n");
    EXPECT_EQ(get("CanGoPrevious"), "(<false>,)\n");

    ASSERT_TRUE(player("Next").ok);
    EXPECT_NE(title().find("二号"), std::string::npos);
    EXPECT_EQ(list.selection(), 1);
    EXPECT_EQ(get("CanGoNext"), "(<false>,)\n");
    EXPECT_EQ(get("CanGoPrevious"), "(<true>,)\n");
    ASSERT_TRUE(player("Next").ok);  // past the last: nothing happens
    EXPECT_NE(title().find("二号"), std::string::npos);

    ASSERT_TRUE(player("Previous").ok);
    EXPECT_NE(title().find("一 号"), std::string::npos);
    EXPECT_EQ(list.selection(), 0);
    EXPECT_EQ(status(), kPlaying);

    // The stop button ends the sequence: the bus has nowhere to step.
    main->control("图形按钮7").click();
    // Both entries are still in the list, so the answer follows the running sequence and not the
    // list's length.
    EXPECT_EQ(get("CanGoNext"), "(<false>,)\n");
}

TEST_F(RemoteOnBus, NamesItselfRaisesItsHiddenWindowAndQuits)
{
    remote = startRemote();
    const std::string root = call(kName, {"org.freedesktop.DBus.Properties.GetAll", "org.mpris.MediaPlayer2"}).out;
    for (const char* want : {"'Identity': <'Zelvora'>", "'DesktopEntry': <'org.zelko.Zelvora'>",
                             "'SupportedUriSchemes': <['file']>", "'audio/mpeg'", "'video/mp4'", "'CanQuit': <true>"})
        EXPECT_NE(root.find(want), std::string::npos) << want << " in " << root;

    // Hidden to the tray, as its menu's "主窗口" hides it where a tray shows it.
    tk::setTrayHostOverride(true);
    main->control("托盘菜单").chooseItem(0);
    // The override is needed just for the click that hides the window; nullopt hands the question
    // back to the real check.
    tk::setTrayHostOverride(std::nullopt);
    ASSERT_FALSE(main->visible());
    ASSERT_TRUE(call(kName, {"org.mpris.MediaPlayer2.Raise"}).ok);
    // Raising from the bus must also set the tick in the tray menu again, or the menu would
    // disagree with the window.
    EXPECT_TRUE(main->visible());
    EXPECT_TRUE(main->control("托盘菜单").itemChecked(0));

    ASSERT_TRUE(call(kName, {"org.mpris.MediaPlayer2.Quit"}).ok);
    // The end of the window is waited for with the loop running, since it need not have happened
    // by the time the call returns. TearDown then finds it destroyed and leaves it alone.
    EXPECT_TRUE(loopUntil([this] { return main->destroyed(); }));
}

TEST_F(RemoteOnBus, TakesAnInstanceNameWhenAnotherClientHoldsThePlainOne)
{
    // A second connection is needed because a name on the bus belongs to one connection; this one
    // plays the other client.
    QDBusConnection other = QDBusConnection::connectToBus(QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")), "other");
    ASSERT_TRUE(other.registerService(kName));
    remote = startRemote();
    // The form is the one MPRIS gives for a second instance, with the process id making it unique.
    EXPECT_EQ(remote->busName(), std::string(kName) + ".instance" + std::to_string(::getpid()));
    openByBus(first);
    EXPECT_TRUE(player("Pause").ok);
    EXPECT_EQ(status(), kPaused);
    // Qt closes the connection once this call is made and the local object is gone as well. That
    // frees the plain name, which other tests expect to get.
    QDBusConnection::disconnectFromBus("other");
}

// No session bus at all, or one that goes away while the player runs: the
// skin's buttons go on working.
TEST_F(RemoteOnBus, CarriesOnWithoutItsBus)
{
    const std::string sessionBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    for (const bool busDies : {false, true}) {
        SCOPED_TRACE(busDies ? "bus goes away" : "no bus");
        QProcess daemon;
        if (busDies) {
            // Staying in the foreground keeps the daemon the very process that kill() ends below.
            // Its address comes on standard output and is read as the first line.
            daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
            ASSERT_TRUE(loopUntil([&] { return daemon.canReadLine(); }));
            setenv("DBUS_SESSION_BUS_ADDRESS", daemon.readLine().trimmed().constData(), 1);
        } else {
            // No socket exists at this path, so connecting fails at once.
            setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
        }
        remote = startRemote();
        EXPECT_EQ(remote->busName().empty(), !busDies);
        if (busDies) {
            // The bus is taken away after the remote has its name on it, so the player has to
            // notice the loss while running.
            daemon.kill();
            daemon.waitForFinished();
        }
        dialogs->files.push_back(first);
        main->control("图形按钮2").click();
        EXPECT_EQ(status(), kPlaying);
        main->control("图形按钮6").click();
        int rounds = 0;  // a few idle turns of the loop, each one announcing to the bus
        // The condition counts its own calls: false for the first five, true on the sixth, which
        // makes five turns of the loop.
        loopUntil([&rounds] { return ++rounds > 5; });
        EXPECT_EQ(status(), kPaused);
        // This state is read from the player directly, so it can be checked with no bus to ask.
        EXPECT_EQ(remoteState().status, tk::RemoteStatus::Paused);
        main->control("图形按钮7").click();
        // The old remote goes before the next pass changes the address and starts another.
        remote.reset();
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.c_str(), 1);
}

// Without an address the remote finds the user bus in the runtime folder
// itself (D-Bus's own fallback, which would start a bus, is not used), and
// with none there it has no bus.
TEST_F(RemoteOnBus, FindsTheUserBusInTheRuntimeFolder)
{
    const std::string sessionBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied before the environment changes, because the pointer from getenv may not
    // survive that. Later the pointer serves just to tell whether the variable was set.
    const std::string runtime = runtimeBefore ? runtimeBefore : "";
    const fs::path folder = dir / "runtime";
    fs::create_directories(folder);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    remote = startRemote();
    EXPECT_TRUE(remote->busName().empty()) << "a bus without one in the runtime folder";
    remote.reset();

    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--address=unix:path=" + QString::fromStdString((folder / "bus").string())});
    // The daemon needs a moment to start; its socket file appearing in the folder is the sign to
    // go on.
    ASSERT_TRUE(loopUntil([&] { return fs::exists(folder / "bus"); }));
    remote = startRemote();
    EXPECT_EQ(remote->busName(), "org.mpris.MediaPlayer2.zelvora");
    remote.reset();
    daemon.kill();
    daemon.waitForFinished();
    // Both variables go back to what they were, and one that was not set is removed again, since
    // the environment is shared with the tests that follow.
    setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.c_str(), 1);
    if (runtimeBefore) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

// A StatusNotifier watcher with a host, as KDE runs it (and GNOME with the
// AppIndicator extension): it answers on a connection and a thread of its
// own, since Qt asks it with calls that wait.
class StatusNotifierWatcher final : public QDBusVirtualObject {
public:
    // The description has to agree with what handleMessage answers: two methods and three
    // properties.
    QString introspect(const QString&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "</interface>");
    }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override
    {
        // Messages are handled on the watcher's own thread while the test reads the list from the
        // main thread, so both take this lock.
        const std::lock_guard<std::mutex> lock(guard_);
        if (m.member() == "RegisterStatusNotifierItem" && !m.arguments().isEmpty()) {
            items_ << m.arguments().front().toString();
            return bus.send(m.createReply());
        }
        if (m.member() == "RegisterStatusNotifierHost") return bus.send(m.createReply());
        // Built anew for each request, so it shows the items registered so far. Reporting a host
        // as registered is what makes Qt treat the tray as present.
        const QVariantMap properties{{"RegisteredStatusNotifierItems", items_},
                                     {"IsStatusNotifierHostRegistered", true},
                                     {"ProtocolVersion", 0}};
        // Get has two arguments, the interface and then the property name. Its result must be a
        // D-Bus variant, hence the extra wrapping.
        if (m.member() == "Get" && m.arguments().size() == 2)
            return bus.send(
                m.createReply(QVariant::fromValue(QDBusVariant(properties.value(m.arguments()[1].toString())))));
        if (m.member() == "GetAll") return bus.send(m.createReply(properties));
        // False tells Qt that the message was not handled, and Qt then answers the caller with an
        // error.
        return false;
    }
    QStringList items() const
    {
        // A copy is returned, so the caller can go through it after the lock is released.
        const std::lock_guard<std::mutex> lock(guard_);
        return items_;
    }

private:
    mutable std::mutex guard_;
    QStringList items_;
};

class TrayHostOnBus : public RemoteOnBus {
protected:
    void SetUp() override
    {
        // Tested here as well as in the base, because the thread and the connection below are set
        // up before the base's SetUp runs.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "runs under dbus-run-session";
        if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "no window system for a tray";
        // Up before the player's icon: Qt looks for a host once, when the first icon shows.
        thread.start();
        // Moved to the thread before it is registered, so that calls reach it there. The main
        // thread may be blocked in a call to this very watcher, which could then not answer from
        // that thread.
        watcher.moveToThread(&thread);
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "host"));
        ASSERT_TRUE(bus->registerVirtualObject("/StatusNotifierWatcher", &watcher));
        ASSERT_TRUE(bus->registerService("org.kde.StatusNotifierWatcher"));
        RemoteOnBus::SetUp();
    }
    void TearDown() override
    {
        // The player goes first, while the host can still answer it. After that the object, the
        // connection and the thread are taken down in turn.
        RemoteOnBus::TearDown();
        if (bus) bus->unregisterObject("/StatusNotifierWatcher");
        bus.reset();
        QDBusConnection::disconnectFromBus("host");
        thread.quit();
        // A QThread must not be destroyed while it runs. After a skipped SetUp it was never
        // started, and the wait returns at once.
        thread.wait();
    }

    QThread thread;
    StatusNotifierWatcher watcher;
    std::unique_ptr<QDBusConnection> bus;
};

std::vector<std::string> menuLabels(const std::string& layout)
{
    std::vector<std::string> labels;
    // Labels are taken in the order they appear in the printed layout, so the comparison below
    // checks the order of the menu too.
    const std::regex label(R"('label': <'([^']*)'>)");
    for (auto it = std::sregex_iterator(layout.begin(), layout.end(), label); it != std::sregex_iterator(); ++it)
        labels.push_back((*it)[1]);
    return labels;
}

// Where a StatusNotifier host runs, the icon is listed there with the tray
// menu, and the host's click reaches the player as the tray's does.
TEST_F(TrayHostOnBus, TheHostListsTheIconWithItsMenuAndItsClickOpensIt)
{
    ASSERT_TRUE(loopUntil([this] { return !watcher.items().isEmpty(); })) << "the icon never registered with the host";
    // What comes before the first slash is the bus name: ":1.7/StatusNotifierItem" would give
    // ":1.7", and a name without a slash stays whole.
    const std::string item = watcher.items().front().section('/', 0, 0).toStdString();
    const Reply menuPath = call(item, {"org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "Menu"},
                                "/StatusNotifierItem");
    ASSERT_TRUE(menuPath.ok) << menuPath.err;
    // The match holds positions inside menuPath.out and not copies, so that reply must outlive it.
    const std::smatch found = [&] {
        std::smatch m;
        std::regex_search(menuPath.out, m, std::regex(R"(objectpath '([^']+)')"));
        return m;
    }();
    ASSERT_FALSE(found.empty()) << menuPath.out;
    // In the menu protocol 0 is the root, -1 asks for the entries at whatever depth, and the empty
    // list asks for their full set of properties.
    const Reply layout =
        call(item, {"com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]"}, QString::fromStdString(found[1]));
    ASSERT_TRUE(layout.ok) << layout.err;
    EXPECT_EQ(menuLabels(layout.out),
              (std::vector<std::string>{"主窗口", "Quorrin", "Nimbrel", "Brenvik", "弹出光驱", "关闭光驱", "退出"}))
        << layout.out;

    EXPECT_TRUE(tk::trayIconReachable());
    ASSERT_TRUE(call(item, {"org.kde.StatusNotifierItem.Activate", "0", "0"}, "/StatusNotifierItem").ok);
    // The menu opens in the player's own process, so it is looked for among the application's
    // top-level widgets while the loop runs.
    EXPECT_TRUE(loopUntil([] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(top) && top->isVisible()) return true;
        return false;
    })) << "the host's click did not open the tray menu";
}

}  // namespace
