// GBK text and whole-file replacement on real files; the full-disk case on a
// small tmpfs when the tests may mount one, and on the file size limit always.
#include "platform/gbk.h"
#include "platform/replace_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace platform {
namespace {

TEST(Gbk, EncodesWhatGbkHasAndGb18030TheRestKeepingStrayBytes)
{
    // The last field is printed on failure, since many of the byte strings would not be readable
    // in the output.
    struct Case {
        std::string utf8;
        std::string gbk;
        const char* what;
    };
    // Some literals are split in two because a hex escape takes in all hex digits after it: "\x80"
    // directly followed by "b" would be read as one longer escape. The rows with invalid UTF-8
    // expect the same bytes back, so a name that was not UTF-8 is not damaged on the way.
    const Case cases[] = {
        {"", "", "nothing"},
        {"C:\\a.tmp\r\n", "C:\\a.tmp\r\n", "ASCII as it is"},
        {"删除", "\xC9\xBE\xB3\xFD", "two GBK characters"},
        {"...成功!", "...\xB3\xC9\xB9\xA6!", "outcome text"},
        {"\xC7\xB9", "\xA8\xBF", "U+01F9, which GBK lacks: its GB18030 pair"},
        {"a\xF0\x9F\x98\x80"
         "b",
         "a\x94\x39\xFC\x36"
         "b",
         "an emoji: four GB18030 bytes"},
        {"bad\xFF\xFE.tmp", "bad\xFF\xFE.tmp", "bytes that are not UTF-8, unchanged"},
        {"\xE5\x88", "\xE5\x88", "a sequence cut short, unchanged"},
        {"\xC0\xAF", "\xC0\xAF", "an overlong form, unchanged"},
        {"\xED\xA0\x80", "\xED\xA0\x80", "a surrogate, unchanged"},
        {"删\xFF除", "\xC9\xBE\xFF\xB3\xFD", "a stray byte between characters"},
        {"x\xF3\xA0\x80\x80"
         "y\xF3\xA0\x81\xA7",
         "x\xD3\x36\x95\x38"
         "y\xD3\x36\xA0\x31",
         "tag characters (U+E0000, U+E0067), which glibc's GBK drops: their GB18030 forms"},
    };
    for (const Case& c : cases) EXPECT_EQ(toGbk(c.utf8), c.gbk) << c.what;
    // Long texts cross the converter's buffer.
    std::string many, expected;
    // The unit is 10 bytes in UTF-8 and 8 in GBK, so 50,000 bytes go in and 40,000 must come out.
    // Two-byte and four-byte forms alternate, so a character lost or doubled where the buffer
    // fills would show.
    for (int i = 0; i < 5000; ++i) {
        many += "删除\xF0\x9F\x98\x80";
        expected += "\xC9\xBE\xB3\xFD\x94\x39\xFC\x36";
    }
    EXPECT_EQ(toGbk(many), expected);
}

class WriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the name it chose over
        // the X's.
        char tmpl[] = "/tmp/zelko-write-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // The mount has to go first: remove_all could empty it but not remove a folder that is
        // still a mount point. MNT_DETACH lets it go even if something in it is still open.
        if (mounted) umount2(dir.c_str(), MNT_DETACH);
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Looks at the name itself and does not follow a link. If the name does not exist, the result
    // stays zeroed, with a mode of 0 that matches no kind of file.
    static struct stat lstatOf(const std::string& path)
    {
        struct stat st {};
        lstat(path.c_str(), &st);
        return st;
    }
    // Binary, so that CR LF and GBK bytes are compared as stored. A file that cannot be opened
    // reads as an empty string.
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Nothing but the named files: no temporary file left behind.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }

    std::string dir;
    // Set once a tmpfs lies on the folder, so that TearDown knows to unmount it.
    bool mounted = false;
};

TEST_F(WriteTest, WritesAndReplacesWholeFiles)
{
    const std::string path = dir + "/log.txt";
    ASSERT_TRUE(writeFileReplacing(path, "first\r\nlonger content\r\n").ok());
    EXPECT_EQ(read(path), "first\r\nlonger content\r\n");
    // Narrower than the usual mode of a new file, so a replacement that did not copy the old mode
    // would be noticed.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(writeGbkTextFile(path, "删除\r\n").ok());
    EXPECT_EQ(read(path), "\xC9\xBE\xB3\xFD\r\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    // Empty content is a valid save and must leave a file of zero bytes, not the old text.
    ASSERT_TRUE(writeFileReplacing(path, "").ok());
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(WriteTest, FailuresSayWhyAndLeaveTheOldFile)
{
    const std::string path = dir + "/log.txt";
    ASSERT_TRUE(writeFileReplacing(path, "old").ok());
    fs::create_directories(dir + "/folder");
    struct Case {
        std::string path;
        WriteError error;
    };
    // A file used as a folder counts as a missing folder, and a folder is refused with or without
    // its closing slash. "Q:\log.txt" would be a legal file name here, but must be refused rather
    // than made in the working folder.
    const Case cases[] = {
        {dir + "/missing/log.txt", WriteError::NoFolder},
        {dir + "/log.txt/inner.txt", WriteError::NoFolder},
        {dir + "/folder", WriteError::NotAFile},
        {dir + "/folder/", WriteError::NotAFile},
        {"Q:\\log.txt", WriteError::NoFolder},
    };
    for (const Case& c : cases) {
        const WriteResult r = writeFileReplacing(c.path, "new");
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_FALSE(r.detail.empty()) << c.path;
    }
    EXPECT_EQ(read(path), "old");
    // The old file and the folder made above; a third entry would be a leftover of a failed save.
    EXPECT_EQ(entries(), 2u);
}

TEST_F(WriteTest, AFileOverTheSizeLimitIsNotHalfWritten)
{
    const std::string path = dir + "/log.txt";
    ASSERT_TRUE(writeFileReplacing(path, "old").ok());
    struct sigaction ignore {
    }, before{};
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the code under test can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Just the soft limit is lowered, so it can be raised again without privileges. The first 4096
    // of the 100,000 bytes still fit, so the failure comes in the middle of writing.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const WriteResult r = writeFileReplacing(path, std::string(100000, 'x'));
    // Both settings hold for the whole process, so they are put back before the checks, which may
    // write output of their own.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ(r.error, WriteError::DiskFull);
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(WriteTest, AFullDiskLeavesTheOldFile)
{
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    // Set at once, before any check that could leave the test early, so that the mount is taken
    // down in each case.
    mounted = true;
    const std::string path = dir + "/log.txt";
    ASSERT_TRUE(writeFileReplacing(path, "old").ok());
    // 1 MiB into 64 KiB: part of the new text is written before the space runs out, and both the
    // old file and the cleanup must survive that.
    const WriteResult r = writeFileReplacing(path, std::string(1 << 20, 'x'));
    EXPECT_EQ(r.error, WriteError::DiskFull);
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(WriteTest, AFileWeMayNotWriteIsLeftAlone)
{
    const std::string path = dir + "/log.txt";
    ASSERT_TRUE(writeFileReplacing(path, "old").ok());
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    if (access(path.c_str(), W_OK) == 0) GTEST_SKIP() << "privileged: permission bits do not stop us";
    // The folder is still writable here, so a new file could be moved over the old one; the
    // refusal has to come from the permissions of the file itself.
    EXPECT_EQ(writeFileReplacing(path, "new").error, WriteError::NoAccess);
    EXPECT_EQ(read(path), "old");
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_EQ(writeFileReplacing(dir + "/other.txt", "new").error, WriteError::NoAccess);
    // TearDown could not remove the file from a folder without write permission.
    chmod(dir.c_str(), 0755);
}

// A name that is not a file of its own: what a link names gets the bytes and
// the link stays; a pipe, a socket or a device is refused and stays what it was.
TEST_F(WriteTest, ALinkIsWrittenThroughAndANodeIsNeverReplaced)
{
    fs::create_directories(dir + "/elsewhere");
    const std::string target = dir + "/elsewhere/log.txt";
    ASSERT_TRUE(writeFileReplacing(target, "old").ok());
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    ASSERT_EQ(symlink(target.c_str(), (dir + "/absolute").c_str()), 0);
    // A relative link is resolved from the folder it lies in, not from the working folder, and
    // "chain" needs two steps to reach the file.
    ASSERT_EQ(symlink("elsewhere/log.txt", (dir + "/relative").c_str()), 0);
    ASSERT_EQ(symlink("relative", (dir + "/chain").c_str()), 0);
    ASSERT_EQ(symlink("elsewhere/new.txt", (dir + "/dangling").c_str()), 0);
    for (const char* link : {"absolute", "relative", "chain"}) {
        // The content is the link's own name, so a write that did not arrive cannot pass on the
        // text of the round before.
        ASSERT_TRUE(writeFileReplacing(dir + "/" + link, link).ok()) << link;
        EXPECT_TRUE(S_ISLNK(lstatOf(dir + "/" + link).st_mode)) << link << " is still a link";
        EXPECT_EQ(read(target), link);
        EXPECT_EQ(lstatOf(target).st_mode & 07777, 0604u) << link;
    }
    ASSERT_TRUE(writeFileReplacing(dir + "/dangling", "made").ok());
    EXPECT_EQ(read(dir + "/elsewhere/new.txt"), "made") << "the file a dangling link names is made";

    // A plain open of a pipe for writing waits for a reader, so the refusal must not depend on
    // one.
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("pipe", (dir + "/to-pipe").c_str()), 0);
    ASSERT_EQ(symlink("elsewhere", (dir + "/to-folder").c_str()), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir + "/socket";
    // Copies at most one byte less than the field holds; as the structure starts zeroed, the path
    // stays terminated.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing the socket leaves its name in the folder, and that node is what the test needs.
    close(sock);
    struct Case {
        std::string name;
        WriteError error;
    };
    std::vector<Case> cases = {
        {"pipe", WriteError::NotRegular},
        {"to-pipe", WriteError::NotRegular},
        {"socket", WriteError::NotRegular},
        {"to-folder", WriteError::NotAFile},
    };
    // The null device's own numbers, on a node of our own: saving over it as root replaced the node.
    if (mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({"null", WriteError::NotRegular});
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        // Inode and mode are taken before and after: a node replaced by a new file would differ in
        // its inode or its kind even if the name is the same.
        const struct stat before = lstatOf(path);
        const WriteResult r = writeFileReplacing(path, "new");
        EXPECT_EQ(r.error, c.error) << c.name << ": " << r.detail;
        const struct stat after = lstatOf(path);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name << " was replaced";
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    }
    EXPECT_TRUE(S_ISFIFO(lstatOf(dir + "/pipe").st_mode));
    // Five stands for the folder "elsewhere" and the links absolute, relative, chain and dangling.
    // With the four fixed cases that makes 9, or 10 if the device node could be made.
    EXPECT_EQ(entries(), 5 + cases.size()) << "the folder, four links and the nodes: no temporary file left";
}

// A replaced file keeps its owner and group: root gives the new file away;
// anyone else saving over someone else's file writes over it in place.
TEST_F(WriteTest, AReplacedFileKeepsItsOwner)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    // mkdtemp makes the folder for its owner alone, and the saver that is not root has to reach
    // it.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        uid_t saver;
        mode_t mode;
    };
    // In the second row the saver may write through the group but cannot give a new file to root,
    // so the bytes must go into the existing file. The third row has the set-group-ID bit, which a
    // change of owner can clear.
    const Case cases[] = {
        {"theirs-saved-by-root", 65534, 65534, 0, 0640},
        {"roots-saved-by-nobody", 0, 65534, 65534, 0664},
        {"set-id-kept", 65534, 65534, 0, 02660},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        // 32 bytes replaced by 3: a write in place that did not shorten the file would leave the
        // end of the old text behind.
        ASSERT_TRUE(writeFileReplacing(path, "old content, longer than the new").ok());
        ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
        // After chown, because changing the owner can clear the set-ID bits that the third case
        // relies on.
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        // Giving up root cannot be undone within a process, so each save runs in a child of its
        // own.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The group goes first, since after setuid the right to change it is gone. Exit code
            // 10 tells a failed switch from a failed save, which is 1.
            if (c.saver != 0 && (setgid(65534) != 0 || setuid(c.saver) != 0)) _exit(10);
            // _exit ends the child here, without running the test's teardown or flushing output
            // buffers copied from the parent.
            _exit(writeFileReplacing(path, "new").ok() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        EXPECT_EQ(read(path), "new") << c.name;
        const struct stat st = lstatOf(path);
        EXPECT_EQ(st.st_uid, c.owner) << c.name;
        EXPECT_EQ(st.st_gid, c.group) << c.name;
        // The mask 07777 takes in the set-ID bits, which 0777 would hide.
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    }
    EXPECT_EQ(entries(), std::size(cases)) << "no temporary file left";
}

}  // namespace
}  // namespace platform
