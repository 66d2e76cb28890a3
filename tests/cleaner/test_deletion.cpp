// Deleting entries and delete-all on the cleaner's real window, over real
// files; the log lines they write.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "cleaner/state.h"
#include "tests/cleaner/cleaner_window.h"

namespace fs = std::filesystem;
using zelko::testing::kStamp;
using zelko::testing::ShownMessage;

namespace {

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Adds only a suite name; the tree, window, scripted dialogs and click helpers come from the base
// class.
class DeletionTest : public zelko::testing::CleanerWindowTest {};

TEST_F(DeletionTest, NothingTickedTouchesNothing)
{
    for (const char* f : {"a.tmp", "b.tmp"}) tree.file(f);
    scan();
    click("按钮3");
    EXPECT_EQ(entries(), (std::vector<std::string>{"C:\\a.tmp", "C:\\b.tmp"}));
    EXPECT_TRUE(exists(native("a.tmp")) && exists(native("b.tmp")));
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(DeletionTest, EveryTickedEntryGoesInOneClickWithOneLineEach)
{
    for (const char* f : {"a.tmp", "b.tmp", "c.tmp", "d.tmp"}) tree.file(f, 100);
    scan();
    // Kept from before the deletion, because deleting ticked entries leaves the status line alone
    // even though the files are gone.
    const std::string total = main->control("标签2").caption();
    tick({0, 1, 2});
    click("按钮3");
    EXPECT_EQ(entries(), std::vector<std::string>{"C:\\d.tmp"});
    EXPECT_EQ(ticks(), std::vector<bool>{false});
    for (const char* f : {"a.tmp", "b.tmp", "c.tmp"}) EXPECT_FALSE(exists(native(f))) << f;
    EXPECT_TRUE(exists(native("d.tmp")));
    const std::vector<std::string> lines = {kStamp + "删除C:\\a.tmp...成功!", kStamp + "删除C:\\b.tmp...成功!",
                                            kStamp + "删除C:\\c.tmp...成功!"};
    EXPECT_EQ(logLines(), lines);
    EXPECT_EQ(brenvik::state().lastLogLine, lines.back());
    EXPECT_EQ(main->control("标签2").caption(), total) << "the total is not refreshed";
}

TEST_F(DeletionTest, RunsLongerThanTenPassesCouldClearGoInOneClick)
{
    // Stepping forward through a list while removing from it skips the neighbour of each removed
    // entry and leaves half: 1100, 550, 275 and so on. After ten such passes one entry of 1100
    // would still be there.
    constexpr int kFiles = 1100;
    for (int i = 0; i < kFiles; ++i) tree.file("many/" + std::to_string(10000 + i) + ".tmp");
    scan();
    ASSERT_EQ(results().count(), kFiles);
    click("按钮4");  // all ticked
    click("按钮3");
    EXPECT_EQ(results().count(), 0);
    EXPECT_EQ(log().count(), kFiles);
    // The last line names the last file, 11099.tmp, so the log follows the order of the list.
    EXPECT_EQ(log().itemText(kFiles - 1), kStamp + "删除C:\\many\\" + std::to_string(10000 + kFiles - 1) + ".tmp...成功!");
    EXPECT_TRUE(fs::is_empty(native("many")));
}

// Enough entries that several folders are deleted at once: the log still
// has one line per entry in the list's order, read-only files are refused,
// and of a file listed twice only its first entry is logged.
TEST_F(DeletionTest, ManyFoldersAtOnceStillLogInTheListsOrder)
{
    std::set<std::string> readOnly;
    for (int d = 0; d < 12; ++d)
        for (int f = 0; f < 100; ++f) {
            // Folders run from f10 to f21. File 50 of each is named ~150.tmp, which matches both
            // *.tmp and ~*.* and so is listed twice.
            const std::string folder = "f" + std::to_string(10 + d),
                              name = (f == 50 ? "~" : "") + std::to_string(100 + f) + ".tmp";
            tree.file(folder + "/" + name);
            // Keeps f = 5, 42 and 79, three files a folder. None of them is 50, so no read-only
            // file is listed twice.
            if (f % 37 != 5) continue;
            ASSERT_EQ(chmod(native(folder + "/" + name).c_str(), 0444), 0);
            readOnly.insert("C:\\" + folder + "\\" + name);
        }
    scan();
    ASSERT_EQ(results().count(), 1200 + 12) << "each ~ file is listed twice";
    const std::vector<std::string> listed = entries();
    click("按钮4");  // all ticked
    click("按钮3");

    std::vector<std::string> expected, left;
    std::set<std::string> deleted;
    // Works out the outcome one entry at a time in list order. The real log must match it line for
    // line, whichever folder finishes first.
    for (const std::string& entry : listed) {
        if (deleted.count(entry)) continue;  // its second entry: gone with the file, no line
        const bool refused = readOnly.count(entry) != 0;
        expected.push_back(kStamp + "删除" + entry + (refused ? "...失败!" : "...成功!"));
        if (refused)
            left.push_back(entry);
        else
            deleted.insert(entry);
    }
    EXPECT_EQ(logLines(), expected);
    EXPECT_EQ(entries(), left);
    EXPECT_EQ(left.size(), 12u * 3) << "three read-only files a folder";
    for (int d = 0; d < 12; ++d)
        EXPECT_EQ(std::distance(fs::directory_iterator(native("f" + std::to_string(10 + d))), fs::directory_iterator()),
                  3);
}

TEST_F(DeletionTest, AReadOnlyFileFailsWithOneLineAndStaysTicked)
{
    tree.file("a.tmp");
    tree.file("ro.tmp");
    // On Linux, removing a file takes write permission on its folder, not on the file, so this one
    // stays only because the cleaner itself refuses it.
    ASSERT_EQ(chmod(native("ro.tmp").c_str(), 0444), 0);
    scan();
    tick({0, 1});
    click("按钮3");
    EXPECT_EQ(entries(), std::vector<std::string>{"C:\\ro.tmp"});
    EXPECT_EQ(ticks(), std::vector<bool>{true});
    EXPECT_TRUE(exists(native("ro.tmp")));
    EXPECT_EQ(main->control("显框").caption(), "删除文件C:\\ro.tmp失败!");
    EXPECT_FALSE(main->control("显框").visible()) << "its visibility is left as it was";
    EXPECT_EQ(logLines(), (std::vector<std::string>{kStamp + "删除C:\\a.tmp...成功!", kStamp + "删除C:\\ro.tmp...失败!"}));
}

TEST_F(DeletionTest, AFileListedTwiceGoesWithBothEntriesAndOneLine)
{
    tree.file("~a.tmp");
    tree.file("b.bak");
    scan();
    ASSERT_EQ(entries(), (std::vector<std::string>{"C:\\~a.tmp", "C:\\b.bak", "C:\\~a.tmp"}));
    // Entries 0 and 2 are the same file. The first deletes it and logs a line; the second finds it
    // already deleted by this click and is dropped without a failure.
    tick({0, 2});
    click("按钮3");
    EXPECT_EQ(entries(), std::vector<std::string>{"C:\\b.bak"});
    EXPECT_EQ(logLines(), std::vector<std::string>{kStamp + "删除C:\\~a.tmp...成功!"});
    EXPECT_FALSE(exists(native("~a.tmp")));
}

TEST_F(DeletionTest, WhatChangedSinceTheScanFailsWithoutLeavingTheTree)
{
    zelko::testing::TempTree outside;
    outside.file("x.tmp");
    tree.file("dir.tmp");
    tree.file("gone.tmp");
    tree.file("sub/x.tmp");
    scan();
    ASSERT_EQ(entries(), (std::vector<std::string>{"C:\\dir.tmp", "C:\\gone.tmp", "C:\\sub\\x.tmp"}));
    fs::remove(native("dir.tmp"));
    fs::create_directory(native("dir.tmp"));
    // A file that vanished before the click is logged as a failure and its entry stays, unlike the
    // second entry of a file the same click has just deleted.
    fs::remove(native("gone.tmp"));
    fs::remove_all(native("sub"));
    // sub now leads to a folder outside that also holds an x.tmp, so following the link would
    // delete that file under the old path. The entry has to fail instead.
    ASSERT_EQ(symlink(outside.root().c_str(), native("sub").c_str()), 0);
    click("按钮4");
    click("按钮3");
    EXPECT_EQ(entries().size(), 3u);
    EXPECT_EQ(logLines(), (std::vector<std::string>{kStamp + "删除C:\\dir.tmp...失败!", kStamp + "删除C:\\gone.tmp...失败!",
                                                    kStamp + "删除C:\\sub\\x.tmp...失败!"}));
    EXPECT_TRUE(exists(outside.root() + "/x.tmp"));
    EXPECT_TRUE(fs::is_directory(native("dir.tmp")));
}

TEST_F(DeletionTest, DeleteAllAsksThenTriesEveryEntryAndKeepsWhatIsLeftTicked)
{
    for (const char* f : {"a.tmp", "b.tmp", "~c.tmp"}) tree.file(f, 100);
    tree.file("ro.tmp", 1536);
    ASSERT_EQ(chmod(native("ro.tmp").c_str(), 0444), 0);
    scan();
    ASSERT_EQ(entries(),
              (std::vector<std::string>{"C:\\a.tmp", "C:\\b.tmp", "C:\\ro.tmp", "C:\\~c.tmp", "C:\\~c.tmp"}));
    // One tick and one selection are set to show that delete-all goes by neither: it tries all the
    // entries, and the selection's path box gives way to the status line afterwards.
    tick({1});
    results().setSelection(0);
    // Only one answer is queued, and the first click uses it up; the second click then gets OK.
    dialogs->answers = {tk::IDCANCEL};
    click("按钮10");
    const ShownMessage warning{"您确认将要删除所有项目吗？", 49, "警告"};
    EXPECT_EQ(dialogs->messages, std::vector<ShownMessage>{warning});
    EXPECT_EQ(results().count(), 5);
    EXPECT_TRUE(logLines().empty());

    click("按钮10");  // OK this time
    EXPECT_EQ(dialogs->messages, (std::vector<ShownMessage>{warning, warning}));
    EXPECT_FALSE(exists(native("a.tmp")) || exists(native("b.tmp")) || exists(native("~c.tmp")));
    EXPECT_TRUE(exists(native("ro.tmp"))) << "read-only protects a file from delete-all too";
    EXPECT_EQ(entries(), std::vector<std::string>{"C:\\ro.tmp"}) << "what is still there stays in view";
    EXPECT_EQ(ticks(), std::vector<bool>{true});
    // Delete-all does refresh the total, here to the 1536 bytes of the file that is left, while
    // deleting ticked entries does not.
    EXPECT_EQ(main->control("标签2").caption(), "扫描到的文件大约有1.500KB");
    EXPECT_TRUE(main->control("标签2").visible());
    EXPECT_FALSE(main->control("显框").visible());
    // The whole run gets one line with an unknown result, not a line per file.
    EXPECT_EQ(logLines(), std::vector<std::string>{kStamp + "删除删除所有垃圾文件...未知"});
    EXPECT_EQ(brenvik::state().lastLogLine, kStamp + "删除删除所有垃圾文件...未知");
}

TEST_F(DeletionTest, AnEmptyListOffersAScan)
{
    const ShownMessage question{"删除项目为空！是否现在进行扫描？", 65, "中断"};
    const ShownMessage noDrive{"请选择要清理的磁盘或目录。", 64, "没有选择"};
    // Both delete buttons must treat an empty list alike, so messages, drive tick and answer are
    // set anew for each.
    for (const char* button : {"按钮3", "按钮10"}) {
        dialogs->messages.clear();
        main->control("选择列表框1").setItemChecked(0, false);
        dialogs->answers = {tk::IDCANCEL};
        click(button);
        EXPECT_EQ(dialogs->messages, std::vector<ShownMessage>{question}) << button;
        click(button);  // OK, with no drive ticked
        // OK leads straight into a scan, and with no drive ticked that scan asks for one. This is
        // why a third message follows the two questions.
        EXPECT_EQ(dialogs->messages, (std::vector<ShownMessage>{question, question, noDrive})) << button;
        EXPECT_TRUE(logLines().empty()) << button;
    }
    // OK with a drive ticked scans, and the click ends there: nothing deleted.
    tree.file("a.tmp");
    main->control("选择列表框1").setItemChecked(0, true);
    click("按钮10");
    EXPECT_EQ(entries(), std::vector<std::string>{"C:\\a.tmp"});
    EXPECT_TRUE(exists(native("a.tmp")));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(DeletionTest, ButtonsDuringAScanActOnWhatWasFoundAndTheScanGoesOn)
{
    tree.file("top.tmp");
    for (const char* d : {"a", "b", "c"}) tree.file(std::string(d) + "/x.tmp");
    // Entering folder b: top.tmp and a\x.tmp are listed so far.
    zelko::testing::TempTree out;
    // The third visit is folder b, after the root and a. The three clicks run nested inside the
    // scan, so it must cope with its list shrinking and then go on adding from b.
    duringScan(3, [&] {
        click("按钮4");
        click("按钮3");
        dialogs->files.push_back(out.root() + "/log.txt");
        click("按钮9");
    });
    scan();
    EXPECT_EQ(entries(), (std::vector<std::string>{"C:\\b\\x.tmp", "C:\\c\\x.tmp"}));
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false})) << "entries found later come in unticked";
    EXPECT_EQ(logLines(), (std::vector<std::string>{kStamp + "删除C:\\top.tmp...成功!", kStamp + "删除C:\\a\\x.tmp...成功!"}));
    // Each line is a 19-byte stamp, 4 bytes for 删除, a 10-byte path, 8 for the result and 2 for the
    // line end: 43, so 86 for two. The Chinese characters take two bytes each here, where UTF-8
    // would need three.
    EXPECT_EQ(fs::file_size(out.root() + "/log.txt"), 2u * (19 + 4 + 10 + 8 + 2)) << "two lines saved mid-scan";
    EXPECT_TRUE(main->control("按钮1").visible());
}

TEST_F(DeletionTest, DeleteAllDuringAScanEmptiesTheListAndTheScanGoesOn)
{
    tree.file("top.tmp");
    for (const char* d : {"a", "b", "c"}) tree.file(std::string(d) + "/x.tmp");
    duringScan(3, [&] { click("按钮10"); });
    scan();
    // The single confirmed run covers only what was listed by then; b and c are found afterwards,
    // so their files stay.
    EXPECT_EQ(entries(), (std::vector<std::string>{"C:\\b\\x.tmp", "C:\\c\\x.tmp"}));
    EXPECT_FALSE(exists(native("top.tmp")) || exists(native("a/x.tmp")));
    EXPECT_EQ(logLines(), std::vector<std::string>{kStamp + "删除删除所有垃圾文件...未知"});
}

TEST_F(DeletionTest, TheTotalCountsAFileListedTwiceOnce)
{
    tree.file("~a.tmp", 1000);
    tree.file("b.bak", 536);
    scan();
    ASSERT_EQ(results().count(), 3);
    // 1000 + 536 is 1536 bytes, or 1.500KB. Adding ~a.tmp once per entry would give 2536 bytes,
    // shown as 2.477KB.
    EXPECT_EQ(main->control("标签2").caption(), "扫描到的文件大约有1.500KB");
}

}  // namespace
