// Saving and clearing the log and inverting the ticks, on the cleaner's real
// window; the saved bytes are read back from disk.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cleaner/state.h"
#include "tests/cleaner/cleaner_window.h"

namespace fs = std::filesystem;
using zelko::testing::ShownMessage;

namespace {

// "2026-12-13 22:05:09删除" and "...成功!" in GBK.
const std::string kGbkHead = "2026-12-13 22:05:09\xC9\xBE\xB3\xFD";
// The part of a GBK log line after the path. An expected line is head + path + tail; the ASCII
// path between them has the same bytes in GBK and UTF-8.
const std::string kGbkDone = "...\xB3\xC9\xB9\xA6!";

// Binary mode keeps "\r\n" as two bytes for the line-ending checks. A file that cannot be opened
// also reads as "", so the empty-log checks ask fs::file_size instead.
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before the caller goes on.
void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Saved logs go to `out`, a folder apart from the scanned `tree`, so that counting its entries
// shows just what saving left behind.
class LogPageTest : public zelko::testing::CleanerWindowTest {
protected:
    // Logs the deletion of each named file, in order.
    void logDeletions(std::initializer_list<const char*> names)
    {
        // The files must exist before the scan. 按钮4 then inverts the ticks, which selects the
        // fresh results, and 按钮3 deletes them, giving one log line per file.
        for (const char* n : names) tree.file(n);
        scan();
        click("按钮4");
        click("按钮3");
    }
    void saveTo(const std::string& path)
    {
        // The answer is queued before the click, because 按钮9 asks for the path while the click is
        // being handled.
        dialogs->files.push_back(path);
        click("按钮9");
    }
    zelko::testing::TempTree out;
};

TEST_F(LogPageTest, SavesTheLogAsGbkLinesEachEndingInCrLf)
{
    const std::string path = out.root() + "/log.txt";
    saveTo(path);
    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    const tk::FileDialogRequest& asked = dialogs->fileRequests[0];
    EXPECT_EQ(asked.title, "保存日志到文件");
    // Both types use *.txt, so the extension cannot tell the encodings apart; the chosen index has
    // to.
    EXPECT_EQ(asked.filter, "文本文件(*.txt)|*.txt|UTF-8 文本 (*.txt)|*.txt");
    EXPECT_EQ(asked.filterIndex, 1) << "GBK is the type offered first";
    EXPECT_EQ(asked.defaultExtension, "txt");
    EXPECT_TRUE(asked.save);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u) << "an empty log gives an empty file";

    logDeletions({"a.tmp", "b.tmp"});
    saveTo(path);
    EXPECT_EQ(read(path), kGbkHead + "C:\\a.tmp" + kGbkDone + "\r\n" + kGbkHead + "C:\\b.tmp" + kGbkDone + "\r\n");

    click("按钮8");  // clear: the next save replaces the file with nothing
    EXPECT_EQ(log().count(), 0);
    // Clearing empties the list but not the shared state, which still holds the last line, without
    // a line ending.
    EXPECT_EQ(brenvik::state().lastLogLine, zelko::testing::kStamp + "删除C:\\b.tmp...成功!");
    saveTo(path);
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(out.root()), {}), 1) << "no temporary file left";
}

TEST_F(LogPageTest, TheSecondFileTypeSavesUtf8WithLfAndIsOfferedNextTime)
{
    logDeletions({"a.tmp", "b.tmp"});
    const std::string path = out.root() + "/log.txt";
    // Type numbers count from 1, so 2 is the UTF-8 entry. A save that queues no type confirms the
    // index the dialog opened with.
    dialogs->fileTypes.push_back(2);
    saveTo(path);
    EXPECT_EQ(read(path),
              zelko::testing::kStamp + "删除C:\\a.tmp...成功!\n" + zelko::testing::kStamp + "删除C:\\b.tmp...成功!\n");

    saveTo(path);  // the dialog opens on UTF-8 now; confirmed as it is
    ASSERT_EQ(dialogs->fileRequests.size(), 2u);
    EXPECT_EQ(dialogs->fileRequests[1].filterIndex, 2);
    EXPECT_EQ(read(path).back(), '\n');
    EXPECT_EQ(read(path).find('\r'), std::string::npos);

    dialogs->fileTypes.push_back(1);  // back to GBK
    saveTo(path);
    EXPECT_EQ(read(path), kGbkHead + "C:\\a.tmp" + kGbkDone + "\r\n" + kGbkHead + "C:\\b.tmp" + kGbkDone + "\r\n");
    saveTo(path);
    EXPECT_EQ(dialogs->fileRequests.back().filterIndex, 1);
}

TEST_F(LogPageTest, CancellingLeavesTheFileAlone)
{
    const std::string path = out.root() + "/log.txt";
    write(path, "kept");
    logDeletions({"a.tmp"});
    // An empty path is how the scripted dialog reports a cancel.
    dialogs->files.push_back("");
    click("按钮9");
    EXPECT_EQ(dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(read(path), "kept");
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(LogPageTest, AFailedSaveSaysWhereAndWhy)
{
    logDeletions({"a.tmp"});
    const std::string missing = out.root() + "/no such folder/log.txt";
    saveTo(missing);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0],
              (ShownMessage{"日志没有保存到文件\n" + missing + "\n文件夹不存在。", 16, "保存失败"}));
    EXPECT_EQ(log().count(), 1) << "the log stays in the list";

    saveTo(out.root());
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[1],
              (ShownMessage{"日志没有保存到文件\n" + out.root() + "\n这是一个文件夹，不是文件。", 16, "保存失败"}));

    const std::string pipe = out.root() + "/pipe";
    // Opening a pipe for writing waits for a reader, and there is none here, so a save that simply
    // opened the path would hang. One that renamed a new file over it would lose the pipe.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    saveTo(pipe);
    ASSERT_EQ(dialogs->messages.size(), 3u);
    EXPECT_EQ(dialogs->messages[2],
              (ShownMessage{"日志没有保存到文件\n" + pipe + "\n这是一个管道或设备，不是文件。", 16, "保存失败"}));
    EXPECT_TRUE(fs::is_fifo(pipe)) << "the pipe stays a pipe";
}

TEST_F(LogPageTest, AFullDiskKeepsTheOldFileIntact)
{
    const std::string small = out.root() + "/small";
    fs::create_directory(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string path = small + "/log.txt";
    write(path, "old log");
    // Each line is 47 bytes plus CR LF, so 400 of them make 19600 bytes against a disk of 8192.
    for (int i = 0; i < 400; ++i) main->control("列表框1").addItem("a line long enough to fill the little disk soon");
    saveTo(path);
    // Everything is read before the unmount, which takes the files out of reach. The checks wait
    // until after it, so a failed one cannot leave the disk mounted.
    const std::string after = read(path);
    const auto leftovers = std::distance(fs::directory_iterator(small), {});
    umount2(small.c_str(), MNT_DETACH);
    EXPECT_EQ(after, "old log");
    EXPECT_EQ(leftovers, 1);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0], (ShownMessage{"日志没有保存到文件\n" + path + "\n磁盘空间不足。", 16, "保存失败"}));
}

TEST_F(LogPageTest, InvertFlipsEveryTickAndTouchesNothingElse)
{
    click("按钮4");  // on an empty list: nothing happens
    EXPECT_EQ(results().count(), 0);
    for (const char* f : {"a.tmp", "b.tmp", "c.tmp", "d.tmp"}) tree.file(f);
    scan();
    const std::string status = main->control("标签2").caption();
    tick({0, 2});
    // Rows 0 and 2 are ticked, so one inversion leaves 1 and 3, and a second restores 0 and 2.
    click("按钮4");
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false, true}));
    click("按钮4");
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(results().count(), 4);
    EXPECT_EQ(main->control("标签2").caption(), status);
    EXPECT_TRUE(fs::exists(tree.root() + "/b.tmp"));
}

}  // namespace
