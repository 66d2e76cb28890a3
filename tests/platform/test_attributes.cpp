// Attribute words and file times on real files in a temporary folder.

#include "platform/attributes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"

// The test's own chmod, fchmodat, getxattr and lgetxattr stand in front of
// the system's, so that a test can make the calls the attribute code makes
// fail, or race it: the changes of permissions counted from 1 are refused
// on demand, and the file can be swapped for another under its name as soon
// as its flags are first read.
namespace fault {
std::vector<int> refusedModeChanges;
int modeChanges = 0;
std::function<void()> onFirstRead;

bool refuseModeChange()
{
    const int n = ++modeChanges;
    if (std::find(refusedModeChanges.begin(), refusedModeChanges.end(), n) == refusedModeChanges.end()) return false;
    errno = EPERM;
    return true;
}
void read()
{
    if (auto swap = std::exchange(onFirstRead, nullptr)) swap();
}
template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace fault

extern "C" int chmod(const char* path, mode_t mode) noexcept
{
    static const auto system = fault::next<int (*)(const char*, mode_t)>("chmod");
    return fault::refuseModeChange() ? -1 : system(path, mode);
}
extern "C" int fchmodat(int folder, const char* path, mode_t mode, int flags) noexcept
{
    static const auto system = fault::next<int (*)(int, const char*, mode_t, int)>("fchmodat");
    return fault::refuseModeChange() ? -1 : system(folder, path, mode, flags);
}
extern "C" ssize_t getxattr(const char* path, const char* name, void* value, size_t size) noexcept
{
    static const auto system = fault::next<ssize_t (*)(const char*, const char*, void*, size_t)>("getxattr");
    fault::read();
    return system(path, name, value, size);
}
extern "C" ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) noexcept
{
    static const auto system = fault::next<ssize_t (*)(const char*, const char*, void*, size_t)>("lgetxattr");
    fault::read();
    return system(path, name, value, size);
}

namespace platform {
namespace {

class Attributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/zelko-attr-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::chmod(root.c_str(), 0755);
        ::setenv("ZELKO_DRIVE_T", root.c_str(), 1);
        resetDriveMap();
    }
    void TearDown() override
    {
        fault::refusedModeChanges.clear();
        fault::onFirstRead = nullptr;
        std::system(("chmod -R u+rwx '" + root + "'; rm -rf '" + root + "'").c_str());
        ::unsetenv("ZELKO_DRIVE_T");
        resetDriveMap();
    }
    std::string file(const std::string& name, std::size_t bytes = 0)
    {
        const std::string path = root + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
    mode_t modeOf(const std::string& path)
    {
        struct stat st {};
        ::lstat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
    std::string stored(const std::string& path)
    {
        std::string buf(65536, '\0');
        const ssize_t n = ::lgetxattr(path.c_str(), "user.DOSATTRIB", buf.data(), buf.size());
        return n < 0 ? "<none>" : buf.substr(0, static_cast<size_t>(n));
    }
    std::string root;
};

TEST_F(Attributes, WhatIsWrittenReadsBackThroughPermissionsAndTheXattr)
{
    const std::string path = file("a.tmp");
    ::chmod(path.c_str(), 0664);
    // All words go to the same file in turn, so each write starts from the state the last one
    // left: going from 3 to 32 must unlock the file again.
    for (int word : {0, 1, 2, 3, 32, 33, 34, 35, 6, 7, 36, 128, 0x2020}) {
        ASSERT_TRUE(setFileAttributes("T:\\a.tmp", word)) << word;
        EXPECT_EQ(fileAttributes("T:\\a.tmp"), word) << word;
        EXPECT_EQ(fileAttributes(path), word) << word;  // the native form names the same file
        // Read-only is the owner's write permission, and taking it takes every write away.
        if (word & kAttrReadOnly) {
            EXPECT_EQ(modeOf(path), 0444u) << word;
        } else {
            // Only the owner's bit is checked, because the group's may differ between the first
            // round, which starts at 0664, and those after a read-only word.
            EXPECT_TRUE(modeOf(path) & S_IWUSR) << word;
        }
    }
    ASSERT_TRUE(setFileAttributes("T:\\a.tmp", 34));
    // 34 is 2 * 16 + 2, stored as hex text.
    EXPECT_EQ(stored(path), "0x22");
    // Word 1 took 0664 down to 0444, and the next word without that bit gave back the owner's
    // write alone, hence 0644.
    EXPECT_EQ(modeOf(path), 0644u) << "clearing read-only gives back the owner's write, no one else's";
}

TEST_F(Attributes, WhatNothingStoredReadsAs)
{
    file("plain.txt");
    file(".dotfile");
    const std::string locked = file("locked.txt");
    ::chmod(locked.c_str(), 0444);
    ::mkdir((root + "/dir").c_str(), 0755);
    ::mkdir((root + "/.dotdir").c_str(), 0755);
    struct Case {
        const char* path;
        int word;
    };
    // A plain file reads as 32, a leading dot adds 2, and a missing owner write adds 1. A
    // directory reads as 16 without the 32, so `.dotdir` is 16 + 2 = 18.
    const Case cases[] = {
        {"T:\\plain.txt", 32}, {"T:\\.dotfile", 34}, {"T:\\locked.txt", 33},
        {"T:\\dir", 16},       {"T:\\dir\\", 16},    {"T:\\.dotdir", 18},
    };
    for (const Case& c : cases) EXPECT_EQ(fileAttributes(c.path), c.word) << c.path;

    // A second writer's record: its hex text, a NUL, then binary data.
    const char samba[] = "0x24\0\3\0\3\0";
    // The size is 9: the four characters and the five bytes after them, without the literal's own
    // closing NUL. strlen would stop at 4.
    ASSERT_EQ(::lsetxattr((root + "/plain.txt").c_str(), "user.DOSATTRIB", samba, sizeof samba - 1, 0), 0);
    EXPECT_EQ(fileAttributes("T:\\plain.txt"), 36);
    ASSERT_EQ(::lsetxattr((root + "/plain.txt").c_str(), "user.DOSATTRIB", "junk", 4, 0), 0);
    EXPECT_EQ(fileAttributes("T:\\plain.txt"), 32) << "an unreadable record counts as none";
    // Stored bits never claim a directory or read-only: those come from the file itself.
    ASSERT_EQ(::lsetxattr((root + "/plain.txt").c_str(), "user.DOSATTRIB", "0x31", 4, 0), 0);
    // 0x31 is 49, or 32 + 16 + 1; dropping the directory and read-only bits leaves 32.
    EXPECT_EQ(fileAttributes("T:\\plain.txt"), 32);
}

TEST_F(Attributes, WritingTheWordAFileHasChangesNothing)
{
    const std::string path = file("a.tmp");
    ::chmod(path.c_str(), 0464);  // read-only for its owner, writable by its group
    ASSERT_EQ(fileAttributes(path), 33);
    // A real write would store a record and turn 0464 into 0444, so the two checks below show that
    // neither step ran.
    EXPECT_TRUE(setFileAttributes(path, 33));
    EXPECT_EQ(stored(path), "<none>");
    EXPECT_EQ(modeOf(path), 0464u);
}

TEST_F(Attributes, WhatNamesNoFileHasNoWordAndIsNotWritten)
{
    const std::string target = file("target.txt");
    ::chmod(target.c_str(), 0644);
    ASSERT_EQ(::symlink(target.c_str(), (root + "/link.tmp").c_str()), 0);
    ASSERT_EQ(::mkfifo((root + "/pipe.tmp").c_str(), 0644), 0);
    // Makes the relative names in the list exist, so that -1 for them means refused rather than
    // not found.
    ASSERT_EQ(::chdir(root.c_str()), 0);
    file("删除文件T:\\target.txt失败!");  // a failure text, as a file in the working folder
    for (const char* path : {"T:\\gone.tmp", "T:\\link.tmp", "T:\\pipe.tmp", "删除文件T:\\target.txt失败!",
                             "target.txt", "", "Q:\\a.tmp"}) {
        EXPECT_EQ(fileAttributes(path), -1) << path;
        EXPECT_FALSE(setFileAttributes(path, 1)) << path;
    }
    EXPECT_EQ(modeOf(target), 0644u) << "the link was not followed";
    EXPECT_EQ(stored(target), "<none>");
    EXPECT_EQ(modeOf(root + "/pipe.tmp"), 0644u);
    // Word 1 would have taken the owner's write away, so the bit still being there shows the file
    // was not touched.
    EXPECT_EQ(modeOf(root + "/删除文件T:\\target.txt失败!") & S_IWUSR, static_cast<mode_t>(S_IWUSR));
    // Leaves the folder before TearDown deletes it, so later tests do not run in a removed working
    // directory.
    ASSERT_EQ(::chdir("/"), 0);
}

// The owner of a read-only file may change its flags; someone else may not,
// and a refused write leaves the file as it was.
TEST_F(Attributes, OwnersWriteOthersCannot)
{
    const std::string mine = file("mine.tmp");
    const std::string theirs = file("theirs.tmp");
    ::chmod(mine.c_str(), 0444);
    ::chmod(theirs.c_str(), 0666);
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the file to another user";
    ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
    // Only the child gives up root; the parent keeps it for the checks and the clean-up.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first, because a process that has given up its root user may no longer
        // change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        // A failed EXPECT in the forked child would not reach the parent, so each failure sets a
        // bit in the exit code: 3 means that hiding and unlocking both failed.
        int code = 0;
        // Linux lets a non-root owner set a user attribute only while the file is writable to him,
        // so storing 35 on a 0444 file takes more than one plain write; root would not notice.
        if (!setFileAttributes(mine, 35) || fileAttributes(mine) != 35) code |= 1;
        if (!setFileAttributes(mine, 2) || fileAttributes(mine) != 2) code |= 2;
        if (!setFileAttributes(mine, 33) || fileAttributes(mine) != 33) code |= 4;
        // Not the owner: the flags could be stored, the permission cannot change.
        if (setFileAttributes(theirs, 35)) code |= 8;
        // The file is 0666, so a stranger can store the attribute but cannot chmod. Reading 32
        // shows that no stored part remains.
        if (fileAttributes(theirs) != 32) code |= 16;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: hide a read-only file, 2: unlock it, 3: lock it again, "
                                         "8: a stranger changed the permission, 16: stranger's part stayed, "
                                         "10: setuid";
    EXPECT_EQ(stored(theirs), "<none>");
    EXPECT_EQ(modeOf(theirs), 0666u);
}

// When any part of a write fails, the file is left as it was: its
// permissions and its stored record, whatever that record's size.
TEST_F(Attributes, AFailedWriteLeavesTheFileAsItWas)
{
    std::string longRecord = std::string("0x24") + '\0';
    for (int i = 0; i < 2000; ++i) longRecord += static_cast<char>(i * 7);  // within what a file system keeps
    struct Case {
        const char* what;
        mode_t mode;
        std::string record;  // empty: none
        int word;
        std::vector<int> refused;  // the changes of permissions refused, counted from 1
        bool saysItCouldNotPutBack;
    };
    const Case cases[] = {
        {"lending the owner write is refused", 0444, "", 35, {1}, false},
        {"making it read-only again is refused", 0444, "", 35, {2}, false},
        {"and putting back its permissions too", 0444, "", 35, {2, 3}, true},
        {"a long record, then read-only refused", 0644, longRecord, 1, {1}, false},
    };
    for (const Case& c : cases) {
        const std::string path = file("a.tmp");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        ::lremovexattr(path.c_str(), "user.DOSATTRIB");
        if (!c.record.empty()) {
            ASSERT_EQ(::lsetxattr(path.c_str(), "user.DOSATTRIB", c.record.data(), c.record.size(), 0), 0);
        }
        const int before = fileAttributes(path);
        fault::modeChanges = 0;
        fault::refusedModeChanges = c.refused;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(setFileAttributes(path, c.word)) << c.what;
        const std::string said = ::testing::internal::GetCapturedStderr();
        fault::refusedModeChanges.clear();
        EXPECT_EQ(stored(path), c.record.empty() ? "<none>" : c.record) << c.what;
        EXPECT_EQ(said.find("could not be put back") != std::string::npos, c.saysItCouldNotPutBack)
            << c.what << ": " << said;
        if (c.saysItCouldNotPutBack) continue;  // its permissions stay as the refusal left them
        EXPECT_EQ(modeOf(path), c.mode) << c.what;
        EXPECT_EQ(fileAttributes(path), before) << c.what;
    }
    const std::string path = file("long.tmp");
    ASSERT_EQ(::lsetxattr(path.c_str(), "user.DOSATTRIB", longRecord.data(), longRecord.size(), 0), 0);
    EXPECT_EQ(fileAttributes(path), 36) << "a long record is read whole";
}

// A name swapped for another file between the first look and the changes:
// the changes go to the file that was looked at, never to the one swapped in.
TEST_F(Attributes, AFileSwappedInUnderItsNameIsNotTouched)
{
    const std::string path = file("a.tmp");
    const std::string other = file("other.tmp");
    ::chmod(path.c_str(), 0644);
    ::chmod(other.c_str(), 0644);
    ASSERT_EQ(::link(path.c_str(), (root + "/looked-at").c_str()), 0);
    fault::onFirstRead = [&] { ::rename(other.c_str(), path.c_str()); };
    EXPECT_TRUE(setFileAttributes(path, 35));
    EXPECT_EQ(modeOf(root + "/looked-at"), 0444u);
    EXPECT_EQ(stored(root + "/looked-at"), "0x22");
    EXPECT_EQ(modeOf(path), 0644u) << "the file swapped in";
    EXPECT_EQ(stored(path), "<none>") << "the file swapped in";
}

TEST_F(Attributes, FileTimeIsLocalAndNowForANewFile)
{
    const std::time_t before = std::time(nullptr);
    file("new.tmp");
    const auto t = fileTime("T:\\new.tmp");
    ASSERT_TRUE(t.has_value());
    std::tm parts{};
    // tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    parts.tm_year = t->year - 1900;
    parts.tm_mon = t->month - 1;
    parts.tm_mday = t->day;
    parts.tm_hour = t->hour;
    parts.tm_min = t->minute;
    parts.tm_sec = t->second;
    // Lets mktime work out daylight saving time; a fixed value could shift the result by an hour.
    parts.tm_isdst = -1;
    const std::time_t seen = std::mktime(&parts);
    // One second of slack, since the file system's clock may lag slightly behind time() and fall
    // into the previous second.
    EXPECT_GE(seen, before - 1);
    EXPECT_LE(seen, std::time(nullptr) + 1);
    EXPECT_FALSE(fileTime("T:\\gone.tmp").has_value());
    EXPECT_FALSE(fileTime("not a path").has_value());
}

}  // namespace
}  // namespace platform
