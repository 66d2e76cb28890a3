// The cleaner's window and its scan, on the offscreen platform, over small
// trees on disk that the C: drive is pointed at.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include <QTimer>

#include <gtest/gtest.h>

#include "cleaner/forms.h"
#include "cleaner/scan.h"
#include "cleaner/shell.h"
#include "cleaner/state.h"
#include "platform/files.h"
#include "tests/cleaner/fixture.h"
#include "tests/cleaner/scan_rounds.h"
#include "tests/support/doubles.h"
#include "tests/support/form_layout.h"

using namespace brenvik;
using zelko::testing::TempTree;

namespace {

// Copies the result list out top to bottom, repeats included, so a comparison checks order and
// duplicates as well as content. The copy stays valid when a later scan refills the list, which
// lets tests compare two scans.
std::vector<std::string> entries(tk::Window& w)
{
    std::vector<std::string> out;
    tk::Control& list = w.control("选择列表框2");
    for (int i = 0; i < list.count(); ++i) out.push_back(list.itemText(i));
    return out;
}


// Every test runs in its own tree mapped as C:, with a freshly started window and scripted dialogs
// that record what would have been shown. Tests click controls by name and then read the lists and
// captions back.
class CleanerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs = &zelko::testing::installScriptedDialogs();
        // The variable has to be set before resetDriveMap, and both have to come before
        // startCleaner, because the window reads the drive mapping when it starts.
        setenv("ZELKO_DRIVE_C", tree.root().c_str(), 1);
        platform::resetDriveMap();
        main = startCleaner(zelko::testing::testApp());
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        // Some tests destroy the window themselves. The pointer can still be asked destroyed()
        // afterwards, and that check keeps the window from being destroyed twice.
        if (main && !main->destroyed()) tk::destroyWindow(main);
        unsetenv("ZELKO_DRIVE_C");
        // Only one test sets D:, but it is cleared here for all of them, so the mapping cannot
        // leak into the next test even when an ASSERT ends that one early.
        unsetenv("ZELKO_DRIVE_D");
        platform::resetDriveMap();
    }
    void tickDrive(int i) { main->control("选择列表框1").setItemChecked(i, true); }

    // Runs `action` inside the scan, at its n-th directory visit.
    void duringScan(int n, std::function<void()> action) { rounds.at(n, std::move(action)); }

    // The whole scan runs inside this click, so when it returns the list and the status line can
    // be read at once. Window events still run during it, which is how duringScan and timers get
    // in.
    void scan() { main->control("按钮1").click(); }

    // As a member it outlives TearDown, so the window is gone before the folder it scans is.
    TempTree tree;
    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    // Tests that restart the cleaner assign the new window here, so that TearDown destroys the
    // current one.
    tk::Window* main = nullptr;
    zelko::testing::ScanRounds rounds;
};

TEST_F(CleanerTest, StartsWithTheTableFilledAndNothingChosen)
{
    const auto& s = state();
    // The kinds fill the first slots in table order, and every slot after them must be empty.
    for (size_t i = 0; i < kJunkKindCount; ++i) EXPECT_EQ(s.junkPatterns[i], kJunkKinds[i].pattern) << i;
    for (size_t i = kJunkKindCount; i < kPatternSlots; ++i) EXPECT_TRUE(s.junkPatterns[i].empty()) << i;
    // Comparing with kJunkKinds alone would still pass if that table itself were reordered, so two
    // slots are also pinned to literal patterns.
    EXPECT_EQ(s.junkPatterns[7], "chk.*");
    EXPECT_EQ(s.junkPatterns[22], "~hh");
    EXPECT_EQ(s.stopRequested, 0);

    EXPECT_EQ(main->control("标签2").caption(), "请选择要清理的项目");
    tk::Control& types = main->control("选择列表框3");
    ASSERT_EQ(types.count(), 23);
    for (int i = 0; i < 23; ++i) EXPECT_TRUE(types.itemChecked(i)) << i;
    EXPECT_EQ(types.itemText(0), "*.??$        临时文件");
    EXPECT_EQ(types.itemText(21), "mscreate.dir 按装临时文件");
    EXPECT_EQ(types.itemText(22), "0???????.nch 新闻临时缓存文件");

    tk::Control& drives = main->control("选择列表框1");
    ASSERT_EQ(drives.count(), 3);
    EXPECT_EQ(drives.itemText(0), "C:(驱动器)");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(drives.itemChecked(i));
    EXPECT_EQ(main->control("选择列表框2").count(), 0);
    EXPECT_EQ(main->control("列表框1").count(), 0);
    EXPECT_FALSE(main->control("显框").visible());
    EXPECT_FALSE(main->control("按钮2").visible());
    EXPECT_FALSE(main->control("进度条1").visible());
    EXPECT_TRUE(main->control("按钮1").visible());
}

TEST_F(CleanerTest, ScanListsEveryPatternsMatchesInOrder)
{
    // The names cover each pattern plus some that must stay out: file0000.chk, l.xlk and x.ab~ fit
    // the spelling the types list shows but not the pattern searched, keep.txt fits none, and the
    // two files under dot folders are never reached.
    for (const char* name : {"A.TMP", "~a.tmp", "b.gid", "c.old", "d.ab$", "e.~x", "f.bak", "chklist.ms", "chk.001",
                             "file0000.chk", "g.ftg", "h.fts", "i._mp", "j.syd", "k.wbk", "l.xlx", "l.xlk", "m.cdr_",
                             "n.#Res", "o.$$$", "p.@@@", "q.---", "mscreate.dir", "01234567.nch", "~hh", "x.ab~",
                             "keep.txt", ".cache/z.tmp", "sub/deep.tmp", "sub/Zeta.BAK", "sub/.hidden/y.tmp"})
        tree.file(name);
    tickDrive(0);
    scan();
    // Within a folder the order is by pattern slot and then by name, ignoring case; subfolders
    // follow their parent. A file matching two patterns is listed twice: ~a.tmp comes up once
    // among the *.tmp matches and again under ~*.*, and o.$$$ also appears twice. ~hh has no dot,
    // so ~*.* does not add a second entry for it.
    const std::vector<std::string> expected = {
        "C:\\A.TMP",        "C:\\~a.tmp",   "C:\\b.gid",    "C:\\c.old",    "C:\\d.ab$",        "C:\\o.$$$",
        "C:\\e.~x",         "C:\\f.bak",    "C:\\chklist.ms", "C:\\chk.001", "C:\\g.ftg",        "C:\\h.fts",
        "C:\\~a.tmp",       "C:\\i._mp",    "C:\\j.syd",    "C:\\k.wbk",    "C:\\l.xlx",        "C:\\m.cdr_",
        "C:\\n.#Res",       "C:\\o.$$$",    "C:\\p.@@@",    "C:\\q.---",    "C:\\mscreate.dir", "C:\\01234567.nch",
        "C:\\~hh",          "C:\\sub\\deep.tmp", "C:\\sub\\Zeta.BAK",
    };
    EXPECT_EQ(entries(*main), expected);
    // Files made without a size are empty, so the total is zero however many entries there are.
    EXPECT_EQ(main->control("标签2").caption(), "扫描到的文件大约有0.000KB");
    EXPECT_TRUE(main->control("按钮1").visible());
    EXPECT_FALSE(main->control("按钮2").visible());
    EXPECT_FALSE(main->control("进度条1").visible());
    EXPECT_EQ(state().stopRequested, 0);

    // A new scan starts from an empty list, ticks and all.
    main->control("选择列表框2").setItemChecked(0, true);
    tree.file("new.tmp");
    scan();
    auto again = entries(*main);
    // The first scan lists 27 entries, so this one must give 28. Appending to the old list would
    // give 55.
    EXPECT_EQ(again.size(), expected.size() + 1);
    EXPECT_FALSE(main->control("选择列表框2").itemChecked(0));
}

TEST_F(CleanerTest, NoDriveTickedAsksForOneAndKeepsTheList)
{
    tree.file("a.tmp");
    tickDrive(0);
    scan();
    ASSERT_EQ(entries(*main).size(), 1u);
    // The list already holds an entry when the drive is unticked, so the refused scan has
    // something it could wrongly clear.
    main->control("选择列表框1").setItemChecked(0, false);
    scan();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0], (zelko::testing::ShownMessage{"请选择要清理的磁盘或目录。", 64, "没有选择"}));
    EXPECT_EQ(entries(*main).size(), 1u);
}

// Each item of the standard-types list stands for the table slot of the same
// kind of junk; three show another spelling of it than the slot searches.
TEST(CleanerTypes, EachListItemPairsWithOneSlotOfTheSameKind)
{
    const auto& items = standardTypeItems();
    ASSERT_EQ(items.size(), kJunkKinds.size());
    // -1 marks an item no slot has claimed yet. With equal sizes, items in range and none claimed
    // twice, the pairing is one to one, so each item has a slot to look up in the second loop.
    std::vector<int> slotOfItem(items.size(), -1);
    for (size_t slot = 0; slot < kJunkKinds.size(); ++slot) {
        const int item = kJunkKinds[slot].typeItem;
        ASSERT_GE(item, 0);
        ASSERT_LT(item, static_cast<int>(items.size()));
        EXPECT_EQ(slotOfItem[static_cast<size_t>(item)], -1) << "item " << item << " pairs twice";
        slotOfItem[static_cast<size_t>(item)] = static_cast<int>(slot);
    }
    const std::map<std::string, std::string> otherSpelling = {{"*.chk", "chk.*"}, {"*.xlk", "*.xlx"}, {"*.??~", "~hh"}};
    for (size_t item = 0; item < items.size(); ++item) {
        std::string shown = items[item].substr(0, 13);
        shown.erase(shown.find_last_not_of(' ') + 1);
        const auto other = otherSpelling.find(shown);
        const std::string searched = other == otherSpelling.end() ? shown : other->second;
        EXPECT_EQ(kJunkKinds[static_cast<size_t>(slotOfItem[item])].pattern, searched) << items[item];
    }
}

TEST_F(CleanerTest, AnUntickedTypeIsNotSearchedAndItsToolTipSaysWhatItSearches)
{
    tree.file("a.tmp");
    tree.file("b.bak");
    tree.file("chk.001");
    tree.file("l.xlx");
    tree.file("~hh");
    tickDrive(0);
    tk::Control& types = main->control("选择列表框3");
    struct Case {
        int item;           // of the standard-types list
        const char* entry;  // the entry that goes with its tick
        const char* tip;
    };
    // Item numbers are positions in the types list, not table slots: item 5 belongs to slot 7
    // (chk.*) and item 1 to slot 22 (~hh). The last three cases are the items whose shown spelling
    // differs from the pattern searched, so their tooltips must give the latter.
    const Case cases[] = {
        {3, "C:\\b.bak", "查找文件名 *.bak"},
        {5, "C:\\chk.001", "查找文件名 chk.*"},
        {15, "C:\\l.xlx", "查找文件名 *.xlx"},
        {1, "C:\\~hh", "查找文件名 ~hh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(types.itemToolTip(c.item), c.tip);
        scan();
        auto found = entries(*main);
        // This has to be an ASSERT, because the erase below would be undefined on an end iterator.
        ASSERT_NE(std::find(found.begin(), found.end(), c.entry), found.end());
        types.setItemChecked(c.item, false);
        scan();
        const auto without = entries(*main);
        // Taking the one entry out of the full result gives the exact list expected without that
        // type, so a change in order fails as well. Each file here matches a single pattern, so
        // one erase is enough.
        found.erase(std::find(found.begin(), found.end(), c.entry));
        EXPECT_EQ(without, found) << "only that type's entry goes, the rest keep their order";
        // Ticked again so that the next case starts from a scan with every type on.
        types.setItemChecked(c.item, true);
    }
}

TEST_F(CleanerTest, WithEveryTypeUntickedTheScanSaysSoAndListsNothing)
{
    tree.file("a.tmp");
    tickDrive(0);
    scan();
    ASSERT_EQ(entries(*main).size(), 1u);
    // Selecting an entry swaps the status line for the path box. Without this step the visibility
    // checks below would hold even if the scan never switched them back.
    main->control("选择列表框2").setSelection(0);
    tk::Control& types = main->control("选择列表框3");
    for (int i = 0; i < types.count(); ++i) types.setItemChecked(i, false);
    scan();
    EXPECT_TRUE(entries(*main).empty());
    // Unlike a scan with no drive ticked, this one clears the old results and reports in the
    // status line, without a message box.
    EXPECT_EQ(main->control("标签2").caption(), kNothingToSearch);
    EXPECT_TRUE(main->control("标签2").visible());
    EXPECT_FALSE(main->control("显框").visible());
    EXPECT_TRUE(main->control("按钮1").visible());
    EXPECT_FALSE(main->control("按钮2").visible());
    EXPECT_TRUE(dialogs->messages.empty());
}

// C: is the test's tree; D: names a folder that is not there; E: is left as
// the machine maps it.
TEST_F(CleanerTest, EachDriveSaysWhatItStandsForAndAScanNamesTheOnesItCouldNotSearch)
{
    const TempTree elsewhere;
    // The parent folder exists but "gone" does not, so D: is mapped to a missing folder that the
    // test can create later.
    const std::string missing = elsewhere.root() + "/gone";
    setenv("ZELKO_DRIVE_D", missing.c_str(), 1);
    platform::resetDriveMap();
    // SetUp started the window under the old mapping, so it is started again to see the tooltips a
    // start gives with D: mapped.
    tk::destroyWindow(main);
    main = startCleaner(zelko::testing::testApp());
    tk::Control& drives = main->control("选择列表框1");
    EXPECT_EQ(drives.itemToolTip(0), tree.root());
    EXPECT_EQ(drives.itemToolTip(1), missing + "（文件夹不存在）");
    // What E: maps to depends on the machine, so its tooltip is checked only when it is unmapped,
    // and E: is left unticked below to keep the results predictable.
    const platform::DriveInfo e = platform::describeDrive('E');
    if (e.status == platform::DriveStatus::Unmapped) {
        EXPECT_EQ(drives.itemToolTip(2), "未映射");
    }

    tree.file("a.tmp", 1536);
    for (int i = 0; i < 2; ++i) tickDrive(i);
    scan();
    EXPECT_EQ(entries(*main), std::vector<std::string>{"C:\\a.tmp"}) << "C: is searched all the same";
    EXPECT_EQ(main->control("标签2").caption(), totalLine(1536) + "　D: 文件夹不存在");

    // Once the folder is there, the next scan searches it and says nothing more.
    elsewhere.file("gone/d.tmp", 512);
    // Neither the drive map nor the window is reset here: the scan itself looks for the folder
    // again, adds its 512 bytes to the 1536 and drops the warning from D:'s tooltip.
    scan();
    EXPECT_EQ(entries(*main), (std::vector<std::string>{"C:\\a.tmp", "D:\\d.tmp"}));
    EXPECT_EQ(main->control("标签2").caption(), totalLine(2048));
    EXPECT_EQ(drives.itemToolTip(1), missing);
}

TEST(CleanerTotal, FormatsKilobytesWithThreeDecimals)
{
    EXPECT_EQ(totalLine(1536), "扫描到的文件大约有1.500KB");
    EXPECT_EQ(totalLine(0), "扫描到的文件大约有0.000KB");
    // 1 / 1024 is about 0.00098, which rounds up to 0.001 and is not cut to zero.
    EXPECT_EQ(totalLine(1), "扫描到的文件大约有0.001KB");
    // 3 << 30 is 3221225472 bytes, more than a signed 32-bit integer holds, so the sum has to stay
    // 64-bit all the way to the text.
    EXPECT_EQ(totalLine(3LL << 30), "扫描到的文件大约有3145728.000KB");
}

TEST_F(CleanerTest, TotalCountsEveryEntry)
{
    tree.file("a.tmp", 512);
    tree.file("b.bak", 512);
    tree.file("sub/c.old", 512);
    tickDrive(0);
    scan();
    EXPECT_EQ(entries(*main).size(), 3u);
    EXPECT_EQ(main->control("标签2").caption(), "扫描到的文件大约有1.500KB");
}

TEST_F(CleanerTest, StopKeepsWhatWasFoundAndTheNextScanRunsInFull)
{
    // Every file is 1024 bytes, so the total in KB equals the number of files found and shows
    // directly whether anything was counted after the stop.
    for (const char* d : {"a", "b", "c", "d", "e"}) tree.file(std::string(d) + "/x.tmp", 1024);
    tree.file("top.tmp", 1024);
    tickDrive(0);
    std::string captionRightAfterStop;
    bool stopWasShown = false;
    // The root is visited first, then a, b, ...: stop while entering the third folder.
    duringScan(3, [&] {
        stopWasShown = main->control("按钮2").visible();
        main->control("按钮2").click();
        // Read inside the scan, straight after the click, to show that the stop button updates the
        // total itself and does not leave it to the end of the scan.
        captionRightAfterStop = main->control("标签2").caption();
    });
    scan();
    EXPECT_TRUE(stopWasShown);
    const auto found = entries(*main);
    // Visit 1 is the root and visit 2 is folder a, so their files are in. The stop lands on
    // entering b, before its file is listed.
    EXPECT_EQ(found, (std::vector<std::string>{"C:\\top.tmp", "C:\\a\\x.tmp"}));
    const std::string total = totalLine(static_cast<std::int64_t>(found.size()) * 1024);
    EXPECT_EQ(captionRightAfterStop, total);
    EXPECT_EQ(main->control("标签2").caption(), total);
    // The flag must be back at 0, or the next scan would end early; the one below finds all 6
    // files.
    EXPECT_EQ(state().stopRequested, 0);
    EXPECT_TRUE(main->control("按钮1").visible());
    EXPECT_FALSE(main->control("按钮2").visible());

    scan();
    EXPECT_EQ(entries(*main).size(), 6u);
}

// A folder of thousands of junk files: the window's events run while it is
// read and while its entries go in, not only as the scan enters it, and a
// stop pressed in the middle of it ends the entries right there.
TEST_F(CleanerTest, AFolderOfThousandsOfFilesKeepsTheWindowLiveAndStopsWhereThePressLands)
{
    constexpr int kFiles = 10000;
    tree.file("after/x.tmp", 1);
    // Counting from 10000 keeps every number five digits wide, so name order equals numeric order.
    // "after" sorts before "big", so its file is always the first entry.
    for (int i = 0; i < kFiles; ++i) tree.file("big/j" + std::to_string(10000 + i) + ".tmp", 1);
    tickDrive(0);
    std::vector<std::string> expected = {"C:\\after\\x.tmp"};
    for (int i = 0; i < kFiles; ++i) expected.push_back("C:\\big\\j" + std::to_string(10000 + i) + ".tmp");

    for (const bool readAhead : {true, false}) {
        // Both ways of reading folders must give the same list and react to the stop in the same
        // way.
        state().readAhead = readAhead;
        // Every round of events, and a stop pressed at the first that finds
        // part of the folder listed, when asked for.
        int rounds = 0, listedAtStop = 0;
        bool pressStop = false;
        // A timer with interval 0 fires whenever events are processed, so it counts the rounds the
        // scan hands out and can press the button between two entries. Being local to the loop
        // body, it is gone before the variables its lambda refers to.
        QTimer everyRound;
        QObject::connect(&everyRound, &QTimer::timeout, [&] {
            ++rounds;
            const int listed = main->control("选择列表框2").count();
            // Two entries are the least that prove the scan is inside big, since the first comes
            // from after/. The last condition limits it to one press per pass, so listedAtStop
            // keeps the count at that moment.
            if (!pressStop || listed < 2 || listedAtStop > 0) return;
            listedAtStop = listed;
            main->control("按钮2").click();
        });
        everyRound.start(0);

        scan();
        EXPECT_EQ(entries(*main), expected) << "read ahead " << readAhead;
        // The three visits are the root, after and big, so a fourth round must have run in the
        // middle of a folder.
        EXPECT_GT(rounds, 3) << "rounds inside the folder beside one at each of the three visits";
        EXPECT_EQ(main->control("标签2").caption(), totalLine(kFiles + 1));

        pressStop = true;
        scan();
        const auto found = entries(*main);
        ASSERT_GT(listedAtStop, 1) << "read ahead " << readAhead;
        EXPECT_LT(listedAtStop, kFiles + 1) << "the press landed inside the folder";
        // The list must be exactly the first listedAtStop expected entries: nothing lost, nothing
        // added later. As each file is 1 byte, that same number is also the total checked below.
        EXPECT_EQ(found, std::vector<std::string>(expected.begin(), expected.begin() + listedAtStop))
            << "nothing added after the press, read ahead " << readAhead;
        EXPECT_EQ(main->control("标签2").caption(), totalLine(listedAtStop));
        EXPECT_TRUE(main->control("标签2").visible());
        EXPECT_EQ(state().stopRequested, 0);
    }
    // readAhead is shared state and the last pass leaves it false, so it is put back for the tests
    // that follow.
    state().readAhead = true;
}

TEST_F(CleanerTest, SelectingAnEntryShowsItsPath)
{
    tree.file("a.tmp");
    tree.file("b.tmp");
    tickDrive(0);
    scan();
    // The path box takes the status line's place, so exactly one of the two is visible at a time.
    main->control("选择列表框2").setSelection(1);
    EXPECT_TRUE(main->control("显框").visible());
    EXPECT_FALSE(main->control("标签2").visible());
    EXPECT_EQ(main->control("显框").caption(), "C:\\b.tmp");
    scan();  // the next scan brings the status line back
    EXPECT_TRUE(main->control("标签2").visible());
    EXPECT_FALSE(main->control("显框").visible());
}

TEST_F(CleanerTest, DestroyingTheWindowMidScanEndsItCleanly)
{
    for (int i = 0; i < 20; ++i) tree.file("d" + std::to_string(i) + "/x.tmp");
    tickDrive(0);
    // The window goes away while its own button click is still running the scan, so the scan has
    // to notice this and return without using the controls again.
    duringScan(4, [&] { tk::destroyWindow(main); });
    scan();
    // The root and 20 folders would make 21 visits; the count staying at 4 shows that none was
    // made after the window was destroyed.
    EXPECT_EQ(rounds.count(), 4);
    EXPECT_TRUE(main->destroyed());
    EXPECT_EQ(state().stopRequested, 0);
    zelko::testing::pumpEvents(20);  // the deferred deletion of the widgets happens here
}

TEST_F(CleanerTest, CloseMinimiseLeaveAndAbout)
{
    main->control("按钮5").click();
    // The scripted host records the modal window and returns, so the test can go on and click
    // inside it.
    ASSERT_EQ(dialogs->modalWindows, std::vector<std::string>{kAboutWindow});
    tk::Window* about = tk::findWindow(kAboutWindow);
    ASSERT_NE(about, nullptr);
    about->control("图形按钮1").click();
    EXPECT_EQ(tk::findWindow(kAboutWindow), nullptr);

    main->control("图形按钮1").click();
    EXPECT_EQ(main->windowState(), tk::WindowState::Minimised);
    main->setWindowState(tk::WindowState::Normal);

    main->control("按钮6").click();
    EXPECT_TRUE(main->destroyed());
}

// The main window's controls, where the cleaner puts them.
using tk::Kind;
// Each row gives a control's name, kind, rectangle, parent, tab page and whether it starts
// visible. The three hidden ones match what the start test expects: the progress bar, the path box
// and the stop button.
const zelko::testing::ControlRow kMainControls[] = {
    {"图形按钮2", Kind::PictureButton, {420, 4, 19, 16}, "", 0, true},
    {"图形按钮1", Kind::PictureButton, {395, 3, 23, 18}, "", 0, true},
    {"选择列表框1", Kind::CheckedListBox, {17, 26, 406, 69}, "", 0, true},
    {"选择夹1", Kind::TabControl, {17, 87, 406, 325}, "", 0, true},
    {"选择列表框2", Kind::CheckedListBox, {2, 21, 401, 220}, "选择夹1", 0, true},
    {"进度条1", Kind::ProgressBar, {4, 233, 397, 3}, "选择夹1", 0, false},
    {"标签2", Kind::Label, {3, 246, 399, 24}, "选择夹1", 0, true},
    {"显框", Kind::EditBox, {2, 248, 401, 20}, "选择夹1", 0, false},
    {"按钮1", Kind::Button, {4, 272, 52, 48}, "选择夹1", 0, true},
    {"按钮2", Kind::Button, {4, 273, 52, 48}, "选择夹1", 0, false},
    {"按钮3", Kind::Button, {64, 273, 52, 48}, "选择夹1", 0, true},
    {"按钮4", Kind::Button, {123, 273, 51, 48}, "选择夹1", 0, true},
    {"按钮5", Kind::Button, {180, 273, 51, 48}, "选择夹1", 0, true},
    {"按钮10", Kind::Button, {237, 273, 51, 48}, "选择夹1", 0, true},
    {"按钮7", Kind::Button, {295, 272, 51, 49}, "选择夹1", 0, true},
    {"按钮6", Kind::Button, {353, 272, 49, 49}, "选择夹1", 0, true},
    {"分组框2", Kind::GroupBox, {3, 28, 230, 143}, "选择夹1", 1, true},
    {"选择列表框3", Kind::CheckedListBox, {6, 12, 217, 125}, "分组框2", 0, true},
    {"标签1", Kind::Label, {1, 20, 402, 300}, "选择夹1", 1, true},
    {"列表框1", Kind::ListBox, {3, 21, 400, 265}, "选择夹1", 2, true},
    {"按钮8", Kind::Button, {35, 291, 121, 23}, "选择夹1", 2, true},
    {"按钮9", Kind::Button, {246, 291, 121, 23}, "选择夹1", 2, true},
    {"通用对话框1", Kind::FileDialog, {}, "", 0, true},
};

// Checks the form descriptions alone; no window is started.
TEST(CleanerForms, MainWindowLayout)
{
    const tk::WindowSpec& form = mainWindowForm();
    zelko::testing::expectControls(form, kMainControls);
    EXPECT_EQ(form.rect.width, 446);
    EXPECT_EQ(form.rect.height, 438);
    EXPECT_EQ(form.title, "ZelkoBrenvik");
    EXPECT_EQ(form.border, tk::BorderStyle::None);
    EXPECT_TRUE(form.draggable);
    EXPECT_EQ(form.find("选择夹1")->items, (std::vector<std::string>{"删除列表项", "删除选项", "删除日志"}));
    EXPECT_EQ(form.find("按钮8")->caption, "全部清空");
    EXPECT_EQ(form.find("按钮9")->caption, "另存为...");
    const auto* dialog = form.find("通用对话框1");
    EXPECT_EQ(dialog->caption, "保存日志到文件");
    EXPECT_EQ(dialog->filter, "文本文件(*.txt)|*.txt|UTF-8 文本 (*.txt)|*.txt");
    EXPECT_EQ(dialog->defaultExtension, "txt");
    EXPECT_TRUE(dialog->saveDialog);

    const tk::WindowSpec& about = aboutWindowForm();
    EXPECT_EQ(about.rect.width, 347);
    EXPECT_EQ(about.rect.height, 183);
    EXPECT_EQ(about.title, "HELP&ABOUT");
    ASSERT_EQ(about.controls.size(), 1u);
    EXPECT_EQ(about.controls[0].rect, (tk::Rect{321, 3, 21, 16}));
}

}  // namespace

namespace {

// The choices the user made are there on the next start, and what a scan
// searches follows them.
TEST_F(CleanerTest, TheNextStartKeepsTheTicksOfTheTypesAndTheDrives)
{
    // A pointer, not a reference, because it has to be moved to the new window's list after the
    // restart.
    tk::Control* types = &main->control("选择列表框3");
    types->setItemChecked(3, false);   // *.bak
    types->setItemChecked(11, false);  // ~*.*
    tickDrive(0);
    tickDrive(2);
    main->control("图形按钮2").click();  // close
    ASSERT_TRUE(main->destroyed());

    main = startCleaner(zelko::testing::testApp());
    ASSERT_NE(main, nullptr);
    types = &main->control("选择列表框3");
    for (int i = 0; i < types->count(); ++i) EXPECT_EQ(types->itemChecked(i), i != 3 && i != 11) << i;
    tk::Control& drives = main->control("选择列表框1");
    EXPECT_EQ((std::vector<bool>{drives.itemChecked(0), drives.itemChecked(1), drives.itemChecked(2)}),
              (std::vector<bool>{true, false, true}));
    // The test environment has to set XDG_CONFIG_HOME, as the getenv result goes straight into a
    // path.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "zelko" /
                                                 "brenvik.choices"));

    tree.file("a.tmp");
    tree.file("b.bak");
    tree.file("~c.txt");
    drives.setItemChecked(2, false);  // E: is whatever the machine has
    scan();
    // b.bak and ~c.txt match only the two types unticked before the restart, so their absence
    // shows that the restored ticks steer the search and are not just displayed.
    EXPECT_EQ(entries(*main), std::vector<std::string>{"C:\\a.tmp"});
}

TEST_F(CleanerTest, ALaterStartBringsTheWindowBack)
{
    main->control("图形按钮1").click();  // minimise
    ASSERT_EQ(main->windowState(), tk::WindowState::Minimised);
    // showCleaner has two states to undo, minimised and hidden, and each is tried separately on
    // the same window.
    showCleaner();
    EXPECT_EQ(main->windowState(), tk::WindowState::Normal);
    EXPECT_TRUE(main->visible());
    main->setVisible(false);
    showCleaner();
    EXPECT_TRUE(main->visible());
}

}  // namespace
