// The playlist window: docking, the list's buttons, reaching it from the main
// window, dropped files and sequential play, offscreen with doubles and a
// fixture folder behind a mapped drive.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/mixer.h"
#include "player/forms.h"
#include "player/playlist.h"
#include "player/position.h"
#include "player/shell.h"
#include "player/state.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_mixer.h"

using namespace zelvora;
using Texts = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The widget behind a loaded window, for sending it Qt's own events.
QWidget* widgetOf(const char* name)
{
    // Three things must hold together: the object name, a set tkWindow property and visibility. A
    // hidden window gives null, so tests that need the playlist's widget call showPlaylist(true)
    // first.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QString::fromUtf8(name) && !w->property("tkWindow").isNull() && w->isVisible())
            return w;
    return nullptr;
}

// A fresh player is started for each test on scripted dialogs, a recording media engine and an
// in-memory mixer. The folder on disk is made once for the suite, so folders a test adds there
// stay for the tests after it.
class PlaylistTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id in the name keeps two runs at the same time out of each other's files.
        root = fs::temp_directory_path() / ("zelvora-playlist-" + std::to_string(::getpid()));
        fs::create_directories(root / "sub" / "folder");
        // One byte of content is enough, since the recording engine answers for the media and
        // nothing here decodes a file.
        for (const char* name : {"a.mp3", "b.mp3"}) std::ofstream(root / name) << "x";
        // Names with a space, a quote, a line break and bytes that are not valid UTF-8 show
        // whether a name passes through the list and the path mapping unchanged.
        for (const std::string name : {"with space.mp3", "quote\"d.mp3", "new\nline.mp3", "\xff\xfe.mp3"})
            std::ofstream(root / "sub" / name) << "x";
        fs::create_directories(root / "empty");
        // Drive Q: stands for the fixture folder through this variable. The map is reset after the
        // variable changes, here and in the teardown, so that no earlier mapping stays in use.
        setenv("ZELKO_DRIVE_Q", root.c_str(), 1);
        platform::resetDriveMap();
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(root);
        unsetenv("ZELKO_DRIVE_Q");
        platform::resetDriveMap();
    }

    void SetUp() override
    {
        dialogs = &zelko::testing::installScriptedDialogs();
        media = &zelko::testing::installRecordingMedia();
        // Every file is 100 frames long; names with "broken" cannot be opened.
        media->answer = [](const std::string& c, int& code, std::string& reply) {
            if (c.rfind("open ", 0) == 0) code = c.find("broken") != std::string::npos ? 275 : 0;
            else if (c == "status MCI length") reply = "100";
            else return false;
            return true;
        };
        // The opener holds the mixer state by shared pointer, so it lives as long as the opener
        // does and is handed to whatever mixer is opened later.
        auto mixer = std::make_shared<platform::MemoryMixer::State>();
        platform::setMixerOpener([mixer](std::uint32_t) { return std::make_unique<platform::MemoryMixer>(mixer); });
        // The player's state is global and outlives a test, so it is put back to its defaults
        // before the player starts.
        state() = PlayerState{};
        main = startPlayer(zelko::testing::testApp());
        ASSERT_NE(main, nullptr);
        playlist = playlistWindow();
        // Commands sent while starting up are dropped, so a test can take the first recorded
        // command as the first result of its own action.
        media->commands.clear();
    }
    void TearDown() override
    {
        // The window may be null when the start failed, or already gone when a test closed it. It
        // is destroyed while the mixer and media doubles are still in place.
        if (main && !main->destroyed()) tk::destroyWindow(main);
        platform::setMixerOpener({});
        platform::setMediaEngine(nullptr);
    }

    tk::Control& list() { return playlist->control("选择列表框1"); }
    void click(const char* button) { playlist->control(button).click(); }
    void fill(const std::vector<std::pair<std::string, bool>>& entries)
    {
        // Entries are added without a value, so values() gives "" for them and their text has to
        // serve as the path when they play. The tick goes to index count() - 1, the entry just
        // appended.
        for (const auto& [text, ticked] : entries) {
            list().addItem(text);
            list().setItemChecked(list().count() - 1, ticked);
        }
    }
    Texts texts()
    {
        Texts out;
        for (int i = 0; i < list().count(); ++i) out.push_back(list().itemText(i));
        return out;
    }
    Texts values()
    {
        Texts out;
        for (int i = 0; i < list().count(); ++i) out.push_back(list().itemValue(i));
        return out;
    }
    // The media commands that open or play, in order.
    Texts opensAndPlays()
    {
        Texts out;
        // From an open command the part between "open " and " type " is kept, quotes included: for
        // "/m/one.mp3" in quotes " type " begins at 17, and 17 - 5 gives its 12 characters. A
        // failed open is listed too, but with no "play" after it.
        for (const auto& c : media->commands)
            if (c.rfind("open ", 0) == 0) out.push_back(c.substr(5, c.find(" type ") - 5));
            else if (c == "play MCI") out.push_back("play");
        return out;
    }
    void endOfMedia()
    {
        // The position is made equal to the length of 100 that the engine reports, so a single
        // tick sees the end. The rule is cleared afterwards, or the next file would count as
        // finished at its next tick.
        media->rules = {{"status MCI position", 0, "100"}};
        positionTick();
        media->rules.clear();
    }
    // The waiting loops below add the same 30 to their counter for each call, towards a limit of
    // 2000.
    void pump() { zelko::testing::pumpEvents(30); }

    static inline fs::path root;
    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    zelko::testing::RecordingMediaEngine* media = nullptr;
    tk::Window* main = nullptr;
    tk::Window* playlist = nullptr;
};

TEST_F(PlaylistTest, DocksUnderTheMainWindowWhenItMovesAndWhenItGetsFocus)
{
    showPlaylist(true);
    main->setLeft(300);
    main->setTop(150);
    EXPECT_EQ(playlist->left(), 300);
    EXPECT_EQ(playlist->top(), 150 + main->height());
    EXPECT_EQ(playlist->width(), main->width());
    EXPECT_EQ(playlist->width(), 422);

    // Pulled away and widened by hand, the playlist has to come back once it gets focus. The
    // expected top of 270 is the main window's 150 plus its height, so the number also pins that
    // height at 120.
    playlist->setLeft(10);
    playlist->setTop(10);
    playlist->setWidth(600);
    tk::bringToFront(*playlist);
    // Focus arrives through the event loop, not within the call, so the loop is pumped until the
    // window is back or the limit is reached.
    for (int waited = 0; waited < 2000 && playlist->left() != 300; waited += 30) pump();
    EXPECT_EQ(playlist->left(), 300);
    EXPECT_EQ(playlist->top(), 270);
    EXPECT_EQ(playlist->width(), 422);

    playlist->requestClose();
    EXPECT_FALSE(playlist->destroyed()) << "the user cannot close the playlist";
    EXPECT_TRUE(playlist->visible());
}

// The literal sweep: a pass per entry, deleting in place as the list shrinks.
std::vector<std::pair<std::string, bool>> classicSweep(std::vector<std::pair<std::string, bool>> l, bool ticked)
{
    // The number of passes is fixed by the starting size, hence the bounds test on j once the list
    // has shrunk. Erasing at j moves the next entry into j, which this pass then skips. With A, B
    // and D ticked, the first pass removes A, steps over B and removes D; the second removes B,
    // and C is left.
    const int n = static_cast<int>(l.size());
    for (int i = n - 1; i >= 0; --i)
        for (int j = 0; j <= i; ++j)
            if (j < static_cast<int>(l.size()) && l[static_cast<size_t>(j)].second == ticked) l.erase(l.begin() + j);
    return l;
}

TEST_F(PlaylistTest, DeleteButtonsLeaveWhatTheClassicSweepLeaves)
{
    // A and B are ticked neighbours, the case in which deleting in place steps over an entry. 按钮2
    // removes the ticked entries and 按钮5 the unticked ones.
    const std::vector<std::pair<std::string, bool>> example{{"A", true}, {"B", true}, {"C", false}, {"D", true}};
    struct {
        const char* button;
        Texts left;
    } cases[] = {{"按钮2", {"C"}}, {"按钮5", {"A", "B", "D"}}};
    for (const auto& c : cases) {
        list().clear();
        fill(example);
        click(c.button);
        EXPECT_EQ(texts(), c.left) << c.button;
    }

    list().clear();
    click("按钮2");
    click("按钮5");
    EXPECT_EQ(list().count(), 0);

    // Random lists against the sweep itself, both tests.
    std::mt19937 rng(8);
    // A fixed seed gives the same lists on each run, from 0 to 39 entries long with about a third
    // ticked. The list is filled again for the second button because the first click has changed
    // it.
    for (int round = 0; round < 20; ++round) {
        std::vector<std::pair<std::string, bool>> entries;
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) entries.push_back({"e" + std::to_string(i), rng() % 3 == 0});
        for (bool ticked : {true, false}) {
            list().clear();
            fill(entries);
            click(ticked ? "按钮2" : "按钮5");
            Texts expected;
            // Entry names are unique within a list, so comparing texts shows which entries
            // survived and in what order.
            for (const auto& e : classicSweep(entries, ticked)) expected.push_back(e.first);
            EXPECT_EQ(texts(), expected) << "round " << round;
            for (int i = 0; i < list().count(); ++i) EXPECT_EQ(list().itemChecked(i), !ticked);
        }
    }
}

TEST_F(PlaylistTest, AutoSearchPutsEachFoundNameOnTop)
{
    tk::Control& dir = playlist->control("目录框1");
    fill({{"older", true}});
    dir.setPath("Q:");
    click("按钮3");
    // a.mp3 is found first, so b.mp3 ends above it; the folder is not listed.
    EXPECT_EQ(texts(), (Texts{"b.mp3", "a.mp3", "older"}));
    // A found entry carries its full drive path as its value, while "older" was filled in without
    // one.
    EXPECT_EQ(values(), (Texts{"Q:\\b.mp3", "Q:\\a.mp3", ""}));
    EXPECT_EQ(list().itemToolTip(0), "Q:\\b.mp3");
    EXPECT_TRUE(list().itemChecked(2));
    EXPECT_FALSE(list().itemChecked(0));
    // Searching again does not look for duplicates: the two names are put on top a second time.
    click("按钮3");
    EXPECT_EQ(texts(), (Texts{"b.mp3", "a.mp3", "b.mp3", "a.mp3", "older"}));
    // Found entries tick and delete like any other.
    list().setItemChecked(1, true);
    EXPECT_TRUE(list().itemChecked(1));
    // Ticked now are the upper a.mp3 at index 1 and "older" at the end. With both gone three
    // entries remain, and their values must still belong to their texts.
    click("按钮2");
    EXPECT_EQ(texts(), (Texts{"b.mp3", "b.mp3", "a.mp3"}));
    EXPECT_EQ(values(), (Texts{"Q:\\b.mp3", "Q:\\b.mp3", "Q:\\a.mp3"}));

    // After a drive change the path ends in a backslash: the pattern has two in a row.
    list().clear();
    playlist->control("驱动器框1").setDrive("q:");
    EXPECT_EQ(dir.path(), "q:\\");
    click("按钮3");
    EXPECT_EQ(texts(), (Texts{"b.mp3", "a.mp3"}));
    // Joined to "q:\\", the name gets no second separator, and the drive letter keeps the case it
    // was chosen with. The mapping to a native path takes the small letter as well.
    EXPECT_EQ(entryPath(list(), 0), "q:\\b.mp3");
    EXPECT_EQ(platform::nativePath(entryPath(list(), 0)), (root / "b.mp3").string());

    // Names are kept byte for byte.
    list().clear();
    dir.setPath("Q:\\sub");
    click("按钮3");
    Texts odd{"with space.mp3", "quote\"d.mp3", "new\nline.mp3", "\xff\xfe.mp3"};
    Texts shown = texts();
    // Both sides are sorted because what counts here is the set of names, not the order in which
    // the folder yields them.
    std::sort(odd.begin(), odd.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, odd);
    for (int i = 0; i < list().count(); ++i) {
        // Mapping the entry's path back must lead to a file that exists, which fails if a single
        // byte of the name was changed on the way.
        EXPECT_TRUE(fs::exists(platform::nativePath(entryPath(list(), i)))) << list().itemText(i);
        EXPECT_EQ(list().itemValue(i), "Q:\\sub\\" + list().itemText(i));
    }

    // Nothing to find, or nothing readable: nothing added, nothing said.
    for (const char* path : {"Q:\\empty", "Q:\\missing", "Z:\\"}) {
        // The three paths are a folder without files, a folder that does not exist and a drive to
        // which the fixture gives no folder.
        list().clear();
        dir.setPath(path);
        click("按钮3");
        EXPECT_EQ(list().count(), 0) << path;
    }
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(PlaylistTest, AddAppendsEveryChosenFileUntickedByItsName)
{
    fill({{"first", true}});
    playlist->control("目录框1").setPath("Q:\\sub");
    // Two answers are queued for the file dialog: three files, then an empty selection, which
    // stands for cancelling. "/music/x" has no extension and is still added.
    dialogs->fileSelections = {{"/music/new one.mp3", "/music/长 名字的歌.flac", "/music/x"}, {}};
    click("按钮1");
    EXPECT_EQ(texts(), (Texts{"first", "new one.mp3", "长 名字的歌.flac", "x"}));
    EXPECT_EQ(values(), (Texts{"", "/music/new one.mp3", "/music/长 名字的歌.flac", "/music/x"}));
    for (int i = 1; i < list().count(); ++i) {
        EXPECT_FALSE(list().itemChecked(i)) << i;
        EXPECT_EQ(list().itemToolTip(i), list().itemValue(i)) << i;
    }
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    // The dialog opens where the folder box stands, and the path is handed over in its drive form.
    EXPECT_EQ(dialogs->fileRequests[0].initialDirectory, "Q:\\sub");
    EXPECT_TRUE(dialogs->fileRequests[0].multiple) << "several files at once";

    click("按钮1");  // cancelled
    EXPECT_EQ(list().count(), 4);
    // The entry plays its path, not the name it shows.
    EXPECT_EQ(entryPath(list(), 2), "/music/长 名字的歌.flac");
}

TEST_F(PlaylistTest, TheFolderBoxListsTheWayUpAndGoesUpAsWellAsDown)
{
    // "folder" is there from the suite's setup; these two are added so that a level further down
    // and a neighbour can be told apart in the rows.
    fs::create_directories(root / "sub" / "folder" / "deeper");
    fs::create_directories(root / "sub" / "other");
    tk::Control& dir = playlist->control("目录框1");
    auto rows = [&] {
        Texts out;
        for (int i = 0; i < dir.count(); ++i) out.push_back(dir.itemText(i));
        return out;
    };
    dir.setPath("Q:\\sub\\folder");
    // The root, each folder down to this one, then its own subfolders.
    EXPECT_EQ(rows(), (Texts{"Q:\\", "sub", "folder", "deeper"}));
    EXPECT_EQ(dir.selection(), 2) << "the current folder is the one marked";

    dir.chooseItem(3);  // down
    EXPECT_EQ(dir.path(), "Q:\\sub\\folder\\deeper");
    // The texts equal those before the step because "deeper" has no subfolders: it was a child row
    // and is now the last row of the path itself.
    EXPECT_EQ(rows(), (Texts{"Q:\\", "sub", "folder", "deeper"}));
    // Row 1 is "sub" on the path from the root, so choosing it climbs two levels, and the rows
    // after it are its own subfolders.
    dir.chooseItem(1);  // up two
    EXPECT_EQ(dir.path(), "Q:\\sub");
    EXPECT_EQ(rows(), (Texts{"Q:\\", "sub", "folder", "other"}));
    click("按钮3");
    EXPECT_EQ(texts().size(), 4u) << "auto search lists the folder the box went up to";
    dir.chooseItem(0);
    EXPECT_EQ(dir.path(), "Q:\\");
    EXPECT_EQ(rows(), (Texts{"Q:\\", "empty", "sub"}));

    // A native path goes up the same way.
    dir.setPath((root / "sub").string());
    const Texts native = rows();
    ASSERT_FALSE(native.empty());
    EXPECT_EQ(native.front(), "/");
    // How many folders lie above the fixture depends on where the temporary folder is, so the row
    // is looked up by name instead of by a fixed index.
    const auto up = std::find(native.begin(), native.end(), root.filename().string());
    ASSERT_NE(up, native.end());
    dir.chooseItem(static_cast<int>(up - native.begin()));
    EXPECT_EQ(dir.path(), root.string());

    // Choosing the drive shown again goes back to its root.
    showPlaylist(true);
    QWidget* w = widgetOf(kPlaylistWindow);
    ASSERT_NE(w, nullptr);
    auto* drives = w->findChild<QComboBox*>(QStringLiteral("驱动器框1"));
    ASSERT_NE(drives, nullptr);
    const int q = drives->findText(QStringLiteral("q:"));
    ASSERT_GE(q, 0);
    // The combo box is set to the drive before the folder changes. Emitting activated for the same
    // index then acts as a user picking the drive already shown, a case in which Qt sends no
    // currentIndexChanged.
    drives->setCurrentIndex(q);
    dir.setPath("Q:\\sub\\folder");
    emit drives->activated(q);
    EXPECT_EQ(dir.path(), "q:\\");
}

TEST_F(PlaylistTest, TheSkinIsFramedOnBothSidesAtTheWidthItDocksAt)
{
    showPlaylist(true);
    QWidget* w = widgetOf(kPlaylistWindow);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->width(), 422);
    const QImage skin = w->grab().toImage();
    // On each side, from the edge in: the rim, two rows of bright metal, a
    // dark line, then the body; the same rim and line on both sides.
    auto at = [&](bool right, int inset, int y) {
        // Insets count inward from either edge: in an image 422 pixels wide, inset 3 is column 3
        // on the left and column 418 on the right.
        return skin.pixelColor(right ? skin.width() - 1 - inset : inset, y);
    };
    auto near = [](const QColor& a, const QColor& b) {
        // Differences of the three channels are summed, so a shift of 4 in each still counts as
        // the same colour.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
    };
    // Three heights are sampled. Rim and dark line are compared across the sides, while the bright
    // rows are measured against the dark line of their own side.
    for (int y : {60, 120, 200}) {
        for (int inset : {0, 3})
            EXPECT_TRUE(near(at(false, inset, y), at(true, inset, y)))
                << "row " << y << ", " << inset << " px in: left " << at(false, inset, y).name().toStdString()
                << ", right " << at(true, inset, y).name().toStdString();
        for (bool right : {false, true})
            for (int inset : {1, 2})
                EXPECT_GT(at(right, inset, y).lightness(), at(right, 3, y).lightness() + 40)
                    << (right ? "right" : "left") << " frame, row " << y << ", " << inset << " px in";
    }
}

TEST_F(PlaylistTest, TheRightButtonMenuShowsDocksAndHidesThePlaylist)
{
    QWidget* w = widgetOf(kMainWindow);
    ASSERT_NE(w, nullptr);
    main->setLeft(200);
    tk::Control& menu = main->control("右键菜单");
    EXPECT_FALSE(menu.itemChecked(0));
    // A right click on a label of the skin reaches the window's menu.
    QWidget* label = w->findChild<QWidget*>(QStringLiteral("标签5"));
    ASSERT_NE(label, nullptr);
    // One menu entry does both: the first pass shows the playlist, the second hides it.
    for (bool shown : {true, false}) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(label, &e);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr) << "no menu popped up";
        ASSERT_EQ(popup->actions().size(), 1);
        EXPECT_EQ(popup->actions()[0]->text(), QStringLiteral("播放列表"));
        // Read before the trigger, the tick still tells the state the playlist was in, the
        // opposite of what this pass brings about.
        EXPECT_EQ(popup->actions()[0]->isChecked(), !shown);
        popup->actions()[0]->trigger();
        // Triggering the action from code does not close the menu, so it is hidden by hand before
        // the next pass looks for the active popup.
        popup->hide();
        EXPECT_EQ(playlist->visible(), shown);
        EXPECT_EQ(menu.itemChecked(0), shown);
        if (shown) {
            EXPECT_EQ(playlist->left(), 200);
            EXPECT_EQ(playlist->top(), main->top() + main->height());
        }
    }
}

TEST_F(PlaylistTest, CtrlLOnTheMainWindowShowsAndHidesThePlaylist)
{
    QWidget* w = widgetOf(kMainWindow);
    ASSERT_NE(w, nullptr);
    main->setTop(90);
    for (bool shown : {true, false}) {
        tk::bringToFront(*main);
        // A window's shortcut works while that window is active, and the playlist shown in the
        // first pass can take that place. Both passes therefore wait for the main window to be
        // active.
        for (int waited = 0; waited < 2000 && QApplication::activeWindow() != w; waited += 30) pump();
        ASSERT_EQ(QApplication::activeWindow(), w);
        QTest::keyClick(w, Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(playlist->visible(), shown);
        EXPECT_EQ(main->control("右键菜单").itemChecked(0), shown);
        if (shown) {
            EXPECT_EQ(playlist->top(), 90 + main->height());
        }
    }
}

QMimeData* uriList(const QByteArray& lines)
{
    // The caller owns the returned object. The tests hold it in a unique_ptr and lend it to drop()
    // for the length of the call.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/uri-list"), lines);
    return mime;
}

// Drags `mime` over `w` and drops it there; false when the window refused it.
bool drop(QWidget* w, const QMimeData* mime)
{
    const QPoint at(40, 40);
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    // As in a real drag, a window that refuses the enter event is not sent the drop.
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dropped);
    return dropped.isAccepted();
}

TEST_F(PlaylistTest, FilesDroppedOnThePlaylistAreAppendedWithFullPaths)
{
    showPlaylist(true);
    QWidget* w = widgetOf(kPlaylistWindow);
    ASSERT_NE(w, nullptr);
    fill({{"first", false}});
    // Two of the five entries name local files, one with an empty host and one with localhost. The
    // comment, the web address and the file on another host are passed over. %FF%FE must come out
    // as those two raw bytes.
    std::unique_ptr<QMimeData> files(
        uriList("file:///music/a%20b.mp3\r\nfile://localhost/music/%FF%FE.mp3\r\n# a comment\r\n"
                "http://example.com/c.mp3\r\nfile://elsewhere/d.mp3\r\n"));
    EXPECT_TRUE(drop(w, files.get()));
    EXPECT_EQ(texts(), (Texts{"first", "a b.mp3", "\xff\xfe.mp3"}));
    EXPECT_EQ(values(), (Texts{"", "/music/a b.mp3", "/music/\xff\xfe.mp3"}));
    EXPECT_EQ(list().itemToolTip(1), "/music/a b.mp3");
    EXPECT_FALSE(list().itemChecked(2));

    std::unique_ptr<QMimeData> web(uriList("http://example.com/c.mp3\r\n"));
    EXPECT_FALSE(drop(w, web.get())) << "nothing local to add";
    EXPECT_EQ(list().count(), 3);
}

TEST_F(PlaylistTest, AFileDroppedOnTheMainWindowOpensAndPlays)
{
    QWidget* w = widgetOf(kMainWindow);
    ASSERT_NE(w, nullptr);
    // Of two files dropped together the first is opened and the second is left alone.
    std::unique_ptr<QMimeData> files(uriList("file:///music/first%20one.mp4\r\nfile:///music/second.mp4\r\n"));
    EXPECT_TRUE(drop(w, files.get()));
    ASSERT_FALSE(media->commands.empty());
    EXPECT_EQ(media->commands.front(), "close all");
    EXPECT_EQ(opensAndPlays(), (Texts{"\"/music/first one.mp4\"", "play"}));
    EXPECT_EQ(main->control("标签5").caption(), "正在播放文件");
    EXPECT_EQ(state().playing, Playing::Yes);
}

TEST_F(PlaylistTest, SequentialPlayGoesThroughTheEntriesInOrder)
{
    // No entry is ticked, and then the whole list is played.
    fill({{"/m/one.mp3", false}, {"/m/broken.mp3", false}, {"/m/three.mp4", false}});
    click("按钮4");
    EXPECT_TRUE(sequenceRunning());
    EXPECT_EQ(list().selection(), 0);
    EXPECT_EQ(main->control("标签5").caption(), "正在播放文件");
    endOfMedia();
    // The broken one shows nothing open for a moment and is skipped.
    EXPECT_EQ(list().selection(), 2);
    EXPECT_EQ(main->control("标签5").caption(), "正在播放文件");
    endOfMedia();
    EXPECT_FALSE(sequenceRunning()) << "the end of the last entry ends the sequence";
    // The broken file has an open without a play: the failed open leads straight on to the next
    // entry within the same tick.
    EXPECT_EQ(opensAndPlays(), (Texts{"\"/m/one.mp3\"", "play", "\"/m/broken.mp3\"", "\"/m/three.mp4\"", "play"}));
    EXPECT_EQ(main->control("标签5").caption(), "尚未打开任何文件");

    // Ticked entries only, in list order; entries found by search play by their value.
    media->commands.clear();
    list().clear();
    fill({{"/m/one.mp3", true}, {"/m/two.mp3", false}});
    // The inserted entry shows a bare name and has its path as the value. The open command below
    // must carry that path mapped to the fixture folder.
    list().insertItems(0, {"b.mp3"}, {"Q:\\b.mp3"});
    list().setItemChecked(0, true);
    click("按钮4");
    endOfMedia();
    EXPECT_EQ(opensAndPlays(),
              (Texts{"\"" + (root / "b.mp3").string() + "\"", "play", "\"/m/one.mp3\"", "play"}));
}

TEST_F(PlaylistTest, StopOrAFileOpenedByHandEndsTheSequence)
{
    fill({{"/m/one.mp3", false}, {"/m/two.mp3", false}});
    click("按钮4");
    main->control("图形按钮7").click();
    EXPECT_FALSE(sequenceRunning());
    EXPECT_EQ(opensAndPlays(), (Texts{"\"/m/one.mp3\"", "play"}));

    media->commands.clear();
    click("按钮4");
    // The answer has to be queued before the click, because the button asks the file dialog for
    // it.
    dialogs->files.push_back("/m/by hand.mp3");
    main->control("图形按钮2").click();
    EXPECT_FALSE(sequenceRunning());
    // If the sequence were still alive, this end of media would open /m/two.mp3; the list of opens
    // below shows that nothing follows.
    endOfMedia();
    EXPECT_EQ(opensAndPlays(), (Texts{"\"/m/one.mp3\"", "play", "\"/m/by hand.mp3\"", "play"}));

    // An empty list plays nothing.
    media->commands.clear();
    list().clear();
    click("按钮4");
    EXPECT_FALSE(sequenceRunning());
    EXPECT_TRUE(media->commands.empty());
}

}  // namespace
