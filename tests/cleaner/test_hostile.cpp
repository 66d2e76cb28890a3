// The scan over a tree built to trip it: link loops, a link out of the tree,
// a chain deeper than a path can be long, an unreadable folder, a FIFO with a
// junk name, a sparse file over 2 GiB, and names no terminal likes.
// Run as an unprivileged user (ctest does, through run_unprivileged.sh), so
// that permission bits really stop it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

}  // namespace
