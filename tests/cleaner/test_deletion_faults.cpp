// Deleting and saving where permission bits stop a user: run as an
// unprivileged user (ctest does, through run_unprivileged.sh). Also names no
// terminal likes, from the list to the saved log's bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/cleaner/cleaner_window.h"

namespace fs = std::filesystem;
using zelko::testing::kStamp;

namespace {

// Returns the raw bytes with no newline translation. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DeletionFaults : public zelko::testing::CleanerWindowTest {};

TEST_F(DeletionFaults, ALockedFolderOrFileFailsAndOddNamesGo)
{
    tree.file("locked/x.tmp");
    // The bytes FF and FE never occur in valid UTF-8, so this name survives only if nothing on the
    // way re-encodes it.
    tree.file("odd/bad\xff\xfe.tmp");
    tree.file("odd/new\nline.tmp");
    tree.file("odd/quo\"te.tmp");
    tree.file("ro.tmp");
    ASSERT_EQ(chmod(native("ro.tmp").c_str(), 0444), 0);
    scan();
    // Locked after the scan, so that x.tmp is already listed. Mode 0555 still lets the folder be
    // read and entered but forbids removing names from it.
    ASSERT_EQ(chmod(native("locked").c_str(), 0555), 0);
    if (access(native("locked").c_str(), W_OK) == 0) GTEST_SKIP() << "privileged: permission bits do not stop us";
    click("按钮4");
    click("按钮3");

    EXPECT_EQ(entries(), (std::vector<std::string>{"C:\\ro.tmp", "C:\\locked\\x.tmp"}));
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true}));
    EXPECT_TRUE(fs::exists(native("locked/x.tmp")));
    EXPECT_TRUE(fs::exists(native("ro.tmp")));
    EXPECT_TRUE(fs::is_empty(native("odd")));
    // Two deletions failed and the box holds the later one: the failure in the locked folder
    // replaced that of ro.tmp.
    EXPECT_EQ(main->control("显框").caption(), "删除文件C:\\locked\\x.tmp失败!");
    const std::vector<std::string> lines = {
        kStamp + "删除C:\\ro.tmp...失败!",
        kStamp + "删除C:\\locked\\x.tmp...失败!",
        kStamp + "删除C:\\odd\\bad\xff\xfe.tmp...成功!",
        kStamp + "删除C:\\odd\\new\nline.tmp...成功!",
        kStamp + "删除C:\\odd\\quo\"te.tmp...成功!",
    };
    EXPECT_EQ(logLines(), lines);

    // The saved log keeps the odd names' bytes.
    zelko::testing::TempTree out;
    dialogs->files.push_back(out.root() + "/log.txt");
    click("按钮9");
    const std::string saved = read(out.root() + "/log.txt");
    // The fixed words are converted to GBK while the stray bytes of the name pass through
    // unchanged.
    EXPECT_NE(saved.find("C:\\odd\\bad\xff\xfe.tmp...\xB3\xC9\xB9\xA6!\r\n"), std::string::npos);
    EXPECT_NE(saved.find("C:\\odd\\new\nline.tmp"), std::string::npos);
    EXPECT_TRUE(dialogs->messages.empty());
    // Without write permission on the folder an unprivileged user could not remove x.tmp when the
    // tree is cleared away.
    chmod(native("locked").c_str(), 0755);
}

TEST_F(DeletionFaults, SavingIntoAFolderWeMayNotWriteKeepsTheOldFile)
{
    zelko::testing::TempTree out;
    const std::string path = out.root() + "/log.txt";
    std::ofstream(path, std::ios::binary) << "old log";
    // The folder is locked but log.txt itself stays writable, so a save that opened it in place
    // would wipe the old text.
    ASSERT_EQ(chmod(out.root().c_str(), 0555), 0);
    if (access(out.root().c_str(), W_OK) == 0) GTEST_SKIP() << "privileged: permission bits do not stop us";
    main->control("列表框1").addItem("a line");
    dialogs->files.push_back(path);
    click("按钮9");
    // Unlocked before the checks, since a failing ASSERT returns at once and would leave the
    // folder locked.
    chmod(out.root().c_str(), 0755);
    EXPECT_EQ(read(path), "old log");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0],
              (zelko::testing::ShownMessage{"日志没有保存到文件\n" + path + "\n没有写入权限。", 16, "保存失败"}));
}

}  // namespace
