// Deleting files through the drive map, on real files, links and folders in a
// temporary tree, with a file outside the tree that must survive everything.
#include "platform/delete.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Drive C: is `base/drive`, and `outside` lies beside it under the same base, within reach of a
// link or of dots that climb too far.
class DeleteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zelko-delete-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base = tmpl;
        root = base + "/drive";
        outside = base + "/outside";
        fs::create_directories(root + "/sub");
        fs::create_directories(outside);
        make(outside + "/keep.tmp");
        setenv("ZELKO_DRIVE_C", root.c_str(), 1);
        resetDriveMap();
    }
    void TearDown() override
    {
        unsetenv("ZELKO_DRIVE_C");
        resetDriveMap();
        // With an error code, remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    static void make(const std::string& path, const std::string& content = "x")
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    static bool exists(const std::string& path)
    {
        // lstat does not follow links, so a link counts as existing whatever its target, and a
        // test can tell the two apart.
        struct stat st {};
        return lstat(path.c_str(), &st) == 0;
    }

    std::string base, root, outside;
};

TEST_F(DeleteTest, DeletesPlainFilesWhateverTheirNames)
{
    // A Linux file name is just bytes without slash or NUL, so line breaks, quotes and invalid
    // UTF-8 must all arrive unchanged.
    const std::string names[] = {"a.tmp", "new\nline.tmp", "quo\"te 'x'.tmp", "bad\xff\xfe.tmp", "中文.tmp"};
    for (const auto& name : names) {
        make(root + "/sub/" + name);
        EXPECT_TRUE(deleteFile("C:\\sub\\" + name)) << name;
        EXPECT_FALSE(exists(root + "/sub/" + name)) << name;
    }
    // Native absolute paths work as well, and lower-case letters.
    make(root + "/b.tmp");
    EXPECT_TRUE(deleteFile(root + "/b.tmp"));
    make(root + "/c.tmp");
    EXPECT_TRUE(deleteFile("c:/c.tmp"));
}

TEST_F(DeleteTest, RefusesWhatIsNotAWritableFileOfTheDrive)
{
    make(root + "/ro.tmp");
    // Unlinking needs write permission on the folder, not on the file, so the kernel would allow
    // this one. The refusal has to come from deleteFile itself.
    ASSERT_EQ(chmod((root + "/ro.tmp").c_str(), 0444), 0);
    fs::create_directories(root + "/dir.tmp");
    make(root + "/sub/was.tmp");
    make(root + "/dots.tmp");
    // Leads to a file that exists, so the refusal is due to the dots and not to a missing file.
    // The string must outlive `cases`, which keeps its c_str().
    const std::string dotted = root + "/sub/../dots.tmp";
    struct Case {
        const char* entry;
        const char* why;
    };
    const Case cases[] = {
        {"C:\\ro.tmp", "read-only"},
        {"C:\\dir.tmp", "a directory"},
        {"C:\\gone.tmp", "vanished"},
        {"C:\\nofolder\\x.tmp", "missing folder"},
        {"C:\\sub\\", "names a folder"},
        {"C:", "the drive itself"},
        {"", "empty"},
        {"relative/x.tmp", "relative"},
        {"Q:\\x.tmp", "unmapped letter"},
        {dotted.c_str(), "dots in a native path"},
    };
    for (const Case& c : cases) EXPECT_FALSE(deleteFile(c.entry)) << c.why;
    EXPECT_TRUE(exists(root + "/ro.tmp"));
    EXPECT_TRUE(exists(root + "/dir.tmp"));
    EXPECT_TRUE(exists(root + "/sub/was.tmp"));
    EXPECT_TRUE(exists(root + "/dots.tmp"));
}

TEST_F(DeleteTest, NeverLeavesTheDriveThroughLinksOrDots)
{
    // A folder swapped for a link to outside the drive.
    fs::remove_all(root + "/sub");
    // `C:\sub\keep.tmp` would now reach a real file if the link were followed, so a refusal cannot
    // be mistaken for a missing name.
    ASSERT_EQ(symlink(outside.c_str(), (root + "/sub").c_str()), 0);
    EXPECT_FALSE(deleteFile("C:\\sub\\keep.tmp"));
    // Dots stop at the drive's root: this names root/outside/keep.tmp, which is not there.
    EXPECT_FALSE(deleteFile("C:\\..\\outside\\keep.tmp"));
    // `sub` and the first `..` cancel out and the second stops at the root, which again leaves
    // `C:\outside\keep.tmp`.
    EXPECT_FALSE(deleteFile("C:\\sub\\..\\..\\outside\\keep.tmp"));
    // A link as the last name goes itself; its target stays.
    ASSERT_EQ(symlink((outside + "/keep.tmp").c_str(), (root + "/link.tmp").c_str()), 0);
    EXPECT_TRUE(deleteFile("C:\\link.tmp"));
    EXPECT_FALSE(exists(root + "/link.tmp"));
    EXPECT_TRUE(exists(outside + "/keep.tmp"));
    EXPECT_TRUE(exists(root + "/sub"));
}

// A file system mounted in a folder of the drive after its scan: the scan
// never went there, and neither may the deletion.
TEST_F(DeleteTest, NeverEntersAFileSystemMountedUnderTheDrive)
{
    fs::create_directories(root + "/sub/mnt");
    if (mount("tmpfs", (root + "/sub/mnt").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    make(root + "/sub/mnt/a.tmp");
    fs::create_directories(root + "/sub/mnt/deeper");
    make(root + "/sub/mnt/deeper/b.tmp");
    make(root + "/sub/c.tmp");
    EXPECT_FALSE(deleteFile("C:\\sub\\mnt\\a.tmp"));
    EXPECT_FALSE(deleteFile("C:\\sub\\mnt\\deeper\\b.tmp"));
    FileDeleter run;
    EXPECT_FALSE(run.deleteFile("C:\\sub\\mnt\\a.tmp"));
    EXPECT_TRUE(run.deleteFile("C:\\sub\\c.tmp")) << "the drive's own files still go";
    const bool kept = exists(root + "/sub/mnt/a.tmp") && exists(root + "/sub/mnt/deeper/b.tmp");
    umount2((root + "/sub/mnt").c_str(), MNT_DETACH);
    EXPECT_TRUE(kept);
}

// One FileDeleter serves the whole sequence, so whatever it keeps from one call must not change
// the answer of the next.
TEST_F(DeleteTest, ARunOfDeletionsRefusesWhatASingleOneRefuses)
{
    FileDeleter run;
    for (const char* name : {"a.tmp", "b.tmp", "ro.tmp"}) make(root + "/sub/" + name);
    ASSERT_EQ(chmod((root + "/sub/ro.tmp").c_str(), 0444), 0);
    make(root + "/c.tmp");
    fs::create_directories(root + "/sub/dir.tmp");
    EXPECT_TRUE(run.deleteFile("C:\\sub\\a.tmp"));
    EXPECT_FALSE(run.deleteFile("C:\\sub\\ro.tmp"));
    EXPECT_FALSE(run.deleteFile("C:\\sub\\dir.tmp"));
    // The same name succeeded three calls earlier; a second deletion must report failure.
    EXPECT_FALSE(run.deleteFile("C:\\sub\\a.tmp")) << "already gone";
    // Moves from `sub` to the root and then back for `b.tmp`, so each call must find its own
    // folder whichever one came before.
    EXPECT_TRUE(run.deleteFile("C:\\c.tmp"));
    EXPECT_TRUE(run.deleteFile("C:\\sub\\b.tmp"));
    EXPECT_FALSE(run.deleteFile("C:\\nofolder\\x.tmp"));
    EXPECT_FALSE(run.deleteFile("C:\\sub\\..\\..\\outside\\keep.tmp"));
    EXPECT_TRUE(exists(root + "/sub/ro.tmp"));
    EXPECT_TRUE(exists(outside + "/keep.tmp"));
    // A folder swapped for a link since the run last walked elsewhere.
    fs::remove_all(root + "/sub");
    ASSERT_EQ(symlink(outside.c_str(), (root + "/sub").c_str()), 0);
    // The same run deleted files in `sub` while it was a real folder; that earlier success must
    // not carry it through the link now.
    EXPECT_FALSE(run.deleteFile("C:\\sub\\keep.tmp"));
    EXPECT_TRUE(exists(outside + "/keep.tmp"));
}

// A long list goes folder by folder on several threads; every outcome is
// what one deletion at a time gives, told once, in order, on the caller's
// thread: refusals where they were, a file listed twice deleted by its first.
TEST_F(DeleteTest, ManyDeletionsAtOnceTellEachOutcomeInOrder)
{
    std::vector<std::string> paths;
    std::vector<bool> expected;
    const auto list = [&](const std::string& path, bool deleted) {
        paths.push_back(path);
        expected.push_back(deleted);
    };
    fs::create_directories(root + "/dir.tmp");
    ASSERT_EQ(symlink(outside.c_str(), (root + "/away").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/keep.tmp").c_str(), (root + "/link.tmp").c_str()), 0);
    for (int d = 0; d < 30; ++d) {
        const std::string folder = "f" + std::to_string(d);
        fs::create_directories(root + "/" + folder);
        for (int f = 0; f < 40; ++f) {
            const std::string name = folder + "/" + std::to_string(f) + ".tmp";
            make(root + "/" + name);
            const bool readOnly = f % 13 == 7;
            if (readOnly) {
                ASSERT_EQ(chmod((root + "/" + name).c_str(), 0444), 0);
            }
            list("C:\\" + folder + "\\" + std::to_string(f) + ".tmp", !readOnly);
        }
        if (d % 10 == 3) {
            list("C:\\" + folder + "\\0.tmp", false);  // listed again: gone already
            list("C:\\dir.tmp", false);
            list("C:\\away\\keep.tmp", false);
            list("C:\\" + folder + "\\missing.tmp", false);
            list("C:\\link.tmp", d == 3);  // the link itself, once
        }
    }
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::size_t> order;
    std::vector<bool> outcomes(paths.size());
    bool elsewhere = false;
    deleteFiles(paths, [&](std::size_t i, bool deleted) {
        elsewhere |= std::this_thread::get_id() != caller;
        order.push_back(i);
        outcomes[i] = deleted;
    });
    std::vector<std::size_t> inOrder(paths.size());
    for (std::size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
    EXPECT_EQ(order, inOrder);
    EXPECT_EQ(outcomes, expected);
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(exists(outside + "/keep.tmp"));
    EXPECT_TRUE(exists(root + "/f0/7.tmp")) << "read-only";
    EXPECT_FALSE(exists(root + "/f29/39.tmp"));
}

TEST_F(DeleteTest, WalksPathsLongerThanThePlatformLimit)
{
    // The tree is built level by level from descriptors, because its full path would be too long
    // for a single system call.
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const std::string name(40, 'd');
    std::string entry = "C:";
    // Each level adds a backslash and 40 letters, so the entry grows to 2 + 150 * 41 = 6152
    // characters, past the 4096 checked below.
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        // The parent is closed once its child is open, so one descriptor is held however deep the
        // tree gets.
        close(fd);
        fd = next;
        entry += "\\" + name;
    }
    const int f = openat(fd, "deep.tmp", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(f, 0);
    close(f);
    ASSERT_GT(entry.size(), 4096u);
    EXPECT_TRUE(deleteFile(entry + "\\deep.tmp"));
    // `fd` still refers to the deepest folder, so the check needs no long path and does not rely
    // on the code under test.
    EXPECT_EQ(faccessat(fd, "deep.tmp", F_OK, 0), -1);
    close(fd);
    // rm walks what a path cannot reach; fs::remove_all may not.
    EXPECT_EQ(std::system(("rm -rf '" + root + "/" + name + "'").c_str()), 0);
}

}  // namespace
}  // namespace platform
