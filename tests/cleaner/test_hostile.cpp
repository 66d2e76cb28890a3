// The scan over a tree built to trip it: link loops, a link out of the tree,
// a chain deeper than a path can be long, an unreadable folder, a FIFO with a
// junk name, a sparse file over 2 GiB, and names no terminal likes.
// Run as an unprivileged user (ctest does, through run_unprivileged.sh), so
// that permission bits really stop it. Also: reading directories ahead on
// worker threads changes nothing the scan shows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cleaner/scan.h"
#include "cleaner/shell.h"
#include "cleaner/state.h"
#include "platform/files.h"
#include "tests/cleaner/fixture.h"
#include "tests/support/doubles.h"

using zelko::testing::TempTree;

namespace {

constexpr int kDepth = 3000;
constexpr long long kBig = 3LL << 30;

void makeDeepChain(const std::string& root)
{
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << i;
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0) << i;
        fd = next;
    }
    const int f = openat(fd, "bottom.tmp", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(f, 0);
    ASSERT_EQ(write(f, "abcd", 4), 4);
    close(f);
    close(fd);
}

TEST(HostileTree, ScanStaysInsideTheTreeAndCountsTheBigFileFully)
{
    TempTree outside;
    outside.file("escaped.tmp", 100);
    TempTree tree;
    const std::string r = tree.root();
    ASSERT_EQ(symlink(".", (r + "/loop").c_str()), 0);
    ASSERT_EQ(symlink(outside.root().c_str(), (r + "/out").c_str()), 0);
    ASSERT_EQ(symlink((outside.root() + "/escaped.tmp").c_str(), (r + "/link.tmp").c_str()), 0);
    tree.file("secret/hidden.tmp", 10);
    ASSERT_EQ(chmod((r + "/secret").c_str(), 0), 0);
    ASSERT_EQ(mkfifo((r + "/x.tmp").c_str(), 0644), 0);
    {
        const int f = open((r + "/big.tmp").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(f, 0);
        ASSERT_EQ(ftruncate(f, kBig), 0);
        close(f);
    }
    tree.file("odd/new\nline.tmp", 1);
    tree.file("odd/quo\"te.tmp", 1);
    tree.file("odd/bad\xff\xfe.tmp", 1);
    makeDeepChain(r);

    const bool permissionsBite = access((r + "/secret").c_str(), R_OK) != 0;

    zelko::testing::installScriptedDialogs();
    setenv("ZELKO_DRIVE_C", r.c_str(), 1);
    platform::resetDriveMap();
    tk::Window* main = brenvik::startCleaner(zelko::testing::testApp());
    ASSERT_NE(main, nullptr);
    main->control("选择列表框1").setItemChecked(0, true);
    main->control("按钮1").click();

    tk::Control& list = main->control("选择列表框2");
    std::vector<std::string> found;
    for (int i = 0; i < list.count(); ++i) found.push_back(list.itemText(i));
    std::string deep = "C:";
    for (int i = 0; i < kDepth; ++i) deep += "\\d";
    deep += "\\bottom.tmp";
    std::vector<std::string> expected = {"C:\\big.tmp", "C:\\x.tmp", deep, "C:\\odd\\bad\xff\xfe.tmp",
                                         "C:\\odd\\new\nline.tmp", "C:\\odd\\quo\"te.tmp"};
    if (!permissionsBite) expected.push_back("C:\\secret\\hidden.tmp");
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    for (const auto& e : found) EXPECT_EQ(e.find("escaped"), std::string::npos) << "left the tree: " << e;

    const long long total = kBig + 4 + 3 + (permissionsBite ? 0 : 10);
    EXPECT_EQ(main->control("标签2").caption(), brenvik::totalLine(total));
    if (!permissionsBite) std::fprintf(stderr, "note: running privileged, the unreadable folder was readable\n");
    tk::destroyWindow(main);
    unsetenv("ZELKO_DRIVE_C");
}

// What one scan showed: its entries, the status line at every round of
// events it handed out (one per directory visit), and the status line after.
struct ScanSeen {
    std::vector<std::string> entries;
    std::vector<std::string> captions;
    std::string total;
};

ScanSeen scanSeen(bool readAhead)
{
    tk::Window* main = brenvik::startCleaner(zelko::testing::testApp());
    EXPECT_NE(main, nullptr);
    ScanSeen seen;
    if (main == nullptr) return seen;
    brenvik::state().readAhead = readAhead;  // after the window set up its state
    main->control("选择列表框1").setItemChecked(0, true);
    QTimer everyRound;
    QObject::connect(&everyRound, &QTimer::timeout,
                     [&] { seen.captions.push_back(main->control("标签2").caption()); });
    everyRound.start(0);
    main->control("按钮1").click();
    everyRound.stop();
    tk::Control& list = main->control("选择列表框2");
    for (int i = 0; i < list.count(); ++i) seen.entries.push_back(list.itemText(i));
    seen.total = main->control("标签2").caption();
    tk::destroyWindow(main);
    brenvik::state().readAhead = true;
    return seen;
}

// Junk in every shape the scan meets, wide and deep enough that the workers
// run ahead of the walk; locked/ cannot be listed, enter_only/ only entered.
void buildMixedTree(TempTree& tree, const TempTree& outside)
{
    const std::string r = tree.root();
    // Case-insensitive order, names matching two patterns, dot names.
    for (const char* f : {"Zeta.TMP", "alpha.tmp", "Alpha.BAK", "~x.tmp", ".dot.tmp", "keep.txt"}) tree.file(f, 3);
    tree.file(".hidden/skipped.tmp");
    tree.file("B/c/d/deep.gid", 7);
    tree.file("b2/x.old");
    tree.file("odd/new\nline.tmp", 1);
    tree.file("odd/quo\"te.tmp", 1);
    tree.file("odd/bad\xff\xfe.tmp", 1);
    tree.file("odd/back\\slash.tmp", 1);
    tree.file("odd/sp ace.old", 1);
    // Wide and deep enough that the workers run ahead of the walk.
    for (int i = 0; i < 150; ++i) tree.file("wide/w" + std::to_string(i) + "/f" + std::to_string(i) + ".tmp", 1);
    std::string chain = "chain";
    for (int i = 0; i < 60; ++i) chain += "/c";
    tree.file(chain + "/bottom.bak", 2);
    // Links, a pipe, and folders that cannot be listed.
    ASSERT_EQ(symlink(".", (r + "/loop").c_str()), 0);
    ASSERT_EQ(symlink(outside.root().c_str(), (r + "/out").c_str()), 0);
    ASSERT_EQ(symlink("alpha.tmp", (r + "/link.tmp").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent", (r + "/dead.tmp").c_str()), 0);
    ASSERT_EQ(mkfifo((r + "/pipe.tmp").c_str(), 0644), 0);
    tree.file("locked/in.tmp", 1);
    tree.file("locked/sub/in.tmp", 1);
    tree.file("enter_only/in.tmp", 1);
    ASSERT_EQ(chmod((r + "/locked").c_str(), 0), 0);
    ASSERT_EQ(chmod((r + "/enter_only").c_str(), 0311), 0);
}

TEST(HostileTree, ReadingAheadShowsTheSameEntriesInTheSameOrder)
{
    TempTree outside;
    outside.file("escaped.tmp", 100);
    TempTree tree;
    const std::string r = tree.root();
    ASSERT_NO_FATAL_FAILURE(buildMixedTree(tree, outside));
    const bool permissionsBite = access((r + "/locked").c_str(), R_OK) != 0;

    zelko::testing::installScriptedDialogs();
    setenv("ZELKO_DRIVE_C", r.c_str(), 1);
    platform::resetDriveMap();
    const ScanSeen searching = scanSeen(false);
    const ScanSeen ahead = scanSeen(true);
    unsetenv("ZELKO_DRIVE_C");
    chmod((r + "/locked").c_str(), 0755);
    chmod((r + "/enter_only").c_str(), 0755);

    EXPECT_EQ(ahead.entries, searching.entries);
    EXPECT_EQ(ahead.captions, searching.captions);
    EXPECT_EQ(ahead.total, searching.total);

    // And what both showed is the tree's junk, not an empty list agreeing with itself.
    const auto has = [&](const std::string& e) {
        return std::find(ahead.entries.begin(), ahead.entries.end(), e) != ahead.entries.end();
    };
    EXPECT_TRUE(has("C:\\odd\\new\nline.tmp"));
    EXPECT_TRUE(has("C:\\odd\\bad\xff\xfe.tmp"));
    EXPECT_TRUE(has("C:\\wide\\w149\\f149.tmp"));
    EXPECT_TRUE(has("C:\\B\\c\\d\\deep.gid"));
    EXPECT_TRUE(has("C:\\pipe.tmp"));
    EXPECT_FALSE(has("C:\\link.tmp"));
    EXPECT_FALSE(has("C:\\.hidden\\skipped.tmp"));
    EXPECT_EQ(has("C:\\locked\\in.tmp"), !permissionsBite);
    EXPECT_EQ(has("C:\\enter_only\\in.tmp"), !permissionsBite);
    EXPECT_GE(ahead.captions.size(), 150u + 60u);  // a round at every visit
    for (const auto& e : ahead.entries) EXPECT_EQ(e.find("escaped"), std::string::npos) << "left the tree: " << e;
}

}  // namespace
