// Drives, wildcards and directory search over real files in a temporary folder.

#include "platform/files.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// The cleaner's junk patterns (a representative set).
const std::vector<std::string> kJunk = {"*.tmp",       "*.??$",  "chk.*",  "~*.*",  "0???????.nch",
                                        "mscreate.dir", "*.#Res", "*.$$$",  "*.---", "*.cdr_",
                                        "*.xlk",        "*._mp",  "*.gid",  "*.syd", "*.old"};

// Patterns against names, and whether each name matches.
struct WildcardCase {
    const char* pattern;
    std::string name;
    bool matches;
};
const WildcardCase kWildcardCases[] = {
    {"*.tmp", "A.TMP", true},
    {"*.tmp", "a.tmp.bak", false},
    {"*.tmp", "tmp", false},
    {"*.tmp", ".tmp", true},
    {"chk.*", "chk.001", true},
    {"chk.*", "CHK.", true},
    {"chk.*", "file0000.chk", false},
    {"*.xlk", "a.xlk", true},
    {"*.xlx", "a.xlk", false},
    {"~*.*", "~a.tmp", true},
    {"*.tmp", "~a.tmp", true},
    {"~*.*", "a~.tmp", false},
    {"0???????.nch", "0abcdefg.nch", true},
    {"0???????.nch", "0ABCDEFG.NCH", true},
    {"0???????.nch", "0abc.nch", false},
    {"0???????.nch", "0abcdefgh.nch", false},
    {"mscreate.dir", "MSCREATE.DIR", true},
    {"mscreate.dir", "mscreate.dirs", false},
    {"*.#Res", "x.#res", true},
    {"*.$$$", "a.$$$", true},
    {"*.$$$", "a.$$", false},
    {"*.---", "b.---", true},
    {"*.cdr_", "c.CDR_", true},
    {"*.cdr_", "c.cdr", false},
    {"*.??$", "a.ab$", true},
    {"*.??$", "a.a$", false},
    {"*.??~", "x.ab~", true},
    // `?` is one character, however many bytes it takes.
    {"*.??$", "a.\xC3\xA9\xC3\xBC$", true},         // a.éü$
    {"*.??$", "a.\xC3\xA9$", false},                // a.é$
    {"?", "\xE6\xB8\x85", true},                    // one CJK character
    {"??", "\xE6\xB8\x85", false},
    {"?", "\xF0\x9F\x98\x80", true},                // outside the BMP
    {"?", "\xFF", true},                            // a stray byte is one character
    {"??", "\xC3" "a", true},                       // a lead byte without its tail, then 'a'
    {"?", "\xC3" "a", false},
    {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9.txt", true},  // literal non-ASCII
    // A stray lead byte in the pattern is a character of its own: it
    // never takes the first half of one in the name.
    {"\xC3?", "\xC3\xA9", false},
    {"\xC3*", "\xC3\xA9", false},
    {"\xC3?", "\xC3" "a", true},
    // Only ASCII letters fold; other bytes compare exactly.
    {"\xC3\x89.txt", "\xC3\xA9.txt", false},         // É vs é
    {"*.*", "README", true},
    {"*.*", ".hidden", true},
    {"*.*", "a.b.c", true},
    {"*", "anything", true},
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "aXbYcZ", false},
    {"*a*", "", false},
    {"", "", true},
};

TEST(Wildcard, Table) {
    for (const auto& c : kWildcardCases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;

    // A name junk-shaped for a pattern outside the list matches none of it.
    for (const auto& p : kJunk) EXPECT_FALSE(wildcardMatch(p, "x.ab~")) << p;
}

TEST(Wildcard, PathologicalNamesStayFast) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wildcardMatch("*a*a*a*a*b", std::string(200, 'a')));
    EXPECT_TRUE(wildcardMatch("*a*a*a*a*b", std::string(200, 'a') + "b"));
    EXPECT_FALSE(wildcardMatch("*a*a*a*a*a*a*a*a*b", std::string(20000, 'a')));
    EXPECT_FALSE(wildcardMatch("*?*?*?*?*?*?*?*?*b", std::string(20000, 'a')));
    // Exponential backtracking would not finish at all; linear-per-star takes milliseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Folders, TheWayDownFromTheRootInThePathsOwnForm)
{
    using Chain = std::vector<FolderStep>;
    const struct {
        const char* path;
        Chain chain;
    } cases[] = {
        {"Q:\\sub\\folder", {{"Q:\\", "Q:\\"}, {"Q:\\sub", "sub"}, {"Q:\\sub\\folder", "folder"}}},
        {"q:\\", {{"q:\\", "q:\\"}}},
        {"Q:", {{"Q:\\", "Q:\\"}}},
        {"c:/a//b/", {{"c:\\", "c:\\"}, {"c:\\a", "a"}, {"c:\\a\\b", "b"}}},
        {"/tmp/nc/media", {{"/", "/"}, {"/tmp", "tmp"}, {"/tmp/nc", "nc"}, {"/tmp/nc/media", "media"}}},
        {"/", {{"/", "/"}}},
        // A backslash is part of a native name.
        {"/tmp/a\\b", {{"/", "/"}, {"/tmp", "tmp"}, {"/tmp/a\\b", "a\\b"}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(folderChain(c.path), c.chain) << c.path;

    EXPECT_EQ(childPath("Q:\\sub", "x"), "Q:\\sub\\x");
    EXPECT_EQ(childPath("Q:", "x"), "Q:\\x");
    EXPECT_EQ(childPath("q:\\", "x"), "q:\\x");
    EXPECT_EQ(childPath("/tmp", "x"), "/tmp/x");
    EXPECT_EQ(childPath("/", "x"), "/x");

    EXPECT_EQ(fileNameOf("Q:\\m\\a.mp3"), "a.mp3");
    EXPECT_EQ(fileNameOf("/music/长 名字.flac"), "长 名字.flac");
    EXPECT_EQ(fileNameOf("/music/a\\b.mp3"), "a\\b.mp3");
    EXPECT_EQ(fileNameOf("Q:a.mp3"), "a.mp3");
    EXPECT_EQ(fileNameOf("plain"), "plain");
}

// --- Fixtures ---------------------------------------------------------------

void writeFile(const std::string& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << std::string(bytes, 'x');
    ASSERT_TRUE(out.good()) << path;
}

std::string realPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) != nullptr ? buf : path;
}

class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
        resetDriveMap();
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/zelko-files-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        EXPECT_NE(made, nullptr);
        path_ = made != nullptr ? made : "/nonexistent";
        ::chmod(path_.c_str(), 0755);
    }
    ~TempDir() {
        releaseFindCache();
        // rm copes with trees deeper than PATH_MAX allows.
        const std::string cmd = "rm -rf '" + path_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<std::string> findAll(const std::string& pattern, int filter) {
    FileFinder finder;
    std::vector<std::string> names;
    for (std::string n = finder.findFirst(pattern, filter); !n.empty(); n = finder.findNext()) names.push_back(n);
    return names;
}

using Names = std::vector<std::string>;

std::string unmappedDrive() {
    const std::vector<char> letters = driveLetters();
    for (char c = 'Z'; c >= 'A'; --c)
        if (std::find(letters.begin(), letters.end(), c) == letters.end()) return std::string{c, ':', '\\'};
    return {};
}

int openDescriptors() {
    int count = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (::readdir(fds) != nullptr) ++count;
        ::closedir(fds);
    }
    return count;
}

// --- Drives -----------------------------------------------------------------

TEST(Drives, EnvironmentBeatsSettingsWhichBeatMounts) {
    TempDir tmp;
    resetDriveMap();
    const std::vector<char> defaults = driveLetters();
    ASSERT_FALSE(defaults.empty());
    EXPECT_EQ(defaults.front(), 'C');
    EXPECT_EQ(nativePath("C:"), "/");

    ::mkdir((tmp / "c").c_str(), 0755);
    ::mkdir((tmp / "q").c_str(), 0755);
    ::mkdir((tmp / "zelko").c_str(), 0755);
    {
        std::ofstream ini(tmp / "zelko/settings.ini");
        ini << "[other]\nY=" << tmp.path() << "\n\n[Drives]\n; Q is the data disk\nq = " << tmp / "q"
            << "\nC:=" << tmp.path() << "\n";
    }
    EnvVar config("XDG_CONFIG_HOME", tmp.path());
    EnvVar driveC("ZELKO_DRIVE_C", tmp / "c");
    resetDriveMap();

    const std::string c = realPath(tmp / "c");
    const std::string q = realPath(tmp / "q");
    EXPECT_EQ(nativePath("C:"), c);
    EXPECT_EQ(nativePath("C:\\"), c);
    EXPECT_EQ(nativePath("c:\\TEMP\\a.tmp"), c + "/TEMP/a.tmp");
    EXPECT_EQ(nativePath("C:/TEMP/sub\\a b.tmp"), c + "/TEMP/sub/a b.tmp");
    EXPECT_EQ(nativePath("C:\\TEMP\\"), c + "/TEMP/");
    EXPECT_EQ(nativePath("C:\\TEMP\\.\\x\\..\\a.tmp"), c + "/TEMP/a.tmp");
    EXPECT_EQ(nativePath("C:\\..\\..\\etc"), c + "/etc");  // never above the drive's root
    EXPECT_EQ(nativePath("Q:\\x"), q + "/x");
    EXPECT_EQ(nativePath("q:"), q);
    EXPECT_EQ(nativePath("/usr/share/a\\b"), "/usr/share/a\\b");  // native paths pass through

    const std::vector<char> letters = driveLetters();
    EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end()));
    EXPECT_NE(std::find(letters.begin(), letters.end(), 'Q'), letters.end());
    // Y sits outside [drives]; it stays unmapped unless a mount gave it a letter.
    if (std::find(defaults.begin(), defaults.end(), 'Y') == defaults.end()) {
        EXPECT_EQ(nativePath("Y:\\x"), "");
        EXPECT_EQ(std::find(letters.begin(), letters.end(), 'Y'), letters.end());
    }
}

TEST(Drives, DefaultLettersAreMountedDirectories) {
    resetDriveMap();
    for (char letter : driveLetters()) {
        struct stat st {};
        const std::string root = nativePath(std::string{letter, ':'});
        EXPECT_EQ(::stat(root.c_str(), &st), 0) << letter << ": " << root;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << letter;
    }
}

// What each letter stands for now, and whether anything is at a path.
TEST(Drives, EachLetterSaysWhatItStandsFor) {
    TempDir tmp;
    ::mkdir((tmp / "ready").c_str(), 0755);
    ::mkdir((tmp / "locked").c_str(), 0);
    writeFile(tmp / "file", 1);
    EnvVar p("ZELKO_DRIVE_P", tmp / "ready");
    EnvVar q("ZELKO_DRIVE_Q", tmp / "gone");
    EnvVar r("ZELKO_DRIVE_R", tmp / "file");
    EnvVar s("ZELKO_DRIVE_S", tmp / "locked");
    resetDriveMap();
    const std::string unmapped = unmappedDrive();
    ASSERT_FALSE(unmapped.empty());
    const bool privileged = ::access((tmp / "locked").c_str(), R_OK) == 0;
    struct Case {
        char letter;
        DriveStatus status;
        std::string root;
    };
    const Case cases[] = {
        {'P', DriveStatus::Ready, realPath(tmp / "ready")},
        {'Q', DriveStatus::Missing, tmp / "gone"},
        {'R', DriveStatus::Missing, realPath(tmp / "file")},
        {'S', privileged ? DriveStatus::Ready : DriveStatus::Unreadable, realPath(tmp / "locked")},
        {unmapped[0], DriveStatus::Unmapped, ""},
        {'p', DriveStatus::Ready, realPath(tmp / "ready")},
        {'1', DriveStatus::Unmapped, ""},
    };
    for (const Case& c : cases) {
        const DriveInfo info = describeDrive(c.letter);
        EXPECT_EQ(info.status, c.status) << c.letter;
        EXPECT_EQ(info.root, c.root) << c.letter;
    }
    // It looks again every time: a folder that appears is ready at once.
    ::mkdir((tmp / "gone").c_str(), 0755);
    EXPECT_EQ(describeDrive('Q').status, DriveStatus::Ready);

    ASSERT_EQ(::symlink("nowhere", (tmp / "ready/link").c_str()), 0);
    EXPECT_TRUE(pathExists("P:\\link")) << "a dangling link is there all the same";
    EXPECT_TRUE(pathExists("P:\\"));
    EXPECT_TRUE(pathExists(tmp / "file"));
    EXPECT_FALSE(pathExists("P:\\none"));
    EXPECT_FALSE(pathExists(unmapped + "x"));
    EXPECT_FALSE(pathExists("file")) << "a relative path names nothing";
    ::chmod((tmp / "locked").c_str(), 0755);
}

// --- Find -------------------------------------------------------------------

class Find : public ::testing::Test {
protected:
    void SetUp() override { resetDriveMap(); }

    // Lets the coarse clock move past the fixture's last change, so that a
    // listing taken now may be reused.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

    TempDir tmp;
    EnvVar drive{"ZELKO_DRIVE_T", tmp.path()};
};

TEST_F(Find, FilesAndDirectoriesInCaseInsensitiveOrder) {
    for (const char* f : {"b.tmp", "A.tmp", "a.tmp", "Zed.TMP", "_x.tmp", "c.txt", "README"}) writeFile(tmp / f, 1);
    for (const char* d : {"Sub", "apple", "zoo", "dir.tmp"}) ::mkdir((tmp / d).c_str(), 0755);
    writeFile(tmp / "Sub/inner.tmp", 1);
    ASSERT_EQ(::symlink("A.tmp", (tmp / "link.tmp").c_str()), 0);
    ASSERT_EQ(::symlink("Sub", (tmp / "linkdir").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", (tmp / "dangling.tmp").c_str()), 0);

    EXPECT_EQ(findAll("T:\\*.tmp", kFindFiles), (Names{"_x.tmp", "A.tmp", "a.tmp", "b.tmp", "Zed.TMP"}));
    EXPECT_EQ(findAll(tmp / "*.TMP", kFindFiles), (Names{"_x.tmp", "A.tmp", "a.tmp", "b.tmp", "Zed.TMP"}));
    EXPECT_EQ(findAll("t:/*.*", kFindFiles),
              (Names{"_x.tmp", "A.tmp", "a.tmp", "b.tmp", "c.txt", "README", "Zed.TMP"}));
    EXPECT_EQ(findAll("T:\\*.*", kFindDirectories), (Names{"apple", "dir.tmp", "Sub", "zoo"}));
    EXPECT_EQ(findAll("T:\\s*", kFindDirectories), (Names{"Sub"}));
    EXPECT_EQ(findAll("T:\\readme", kFindFiles), (Names{"README"}));
    EXPECT_EQ(findAll("T:\\SUB\\*.tmp", kFindFiles), Names{});  // names are case-sensitive on disk
    EXPECT_EQ(findAll("T:\\Sub\\*.tmp", kFindFiles), (Names{"inner.tmp"}));
    EXPECT_EQ(findAll("T:\\Sub\\..\\apple\\..\\*.txt", kFindFiles), (Names{"c.txt"}));
    EXPECT_EQ(findAll("T:\\..\\..\\*.txt", kFindFiles), (Names{"c.txt"}));

    // A link is never followed, neither as a result nor on the way there.
    EXPECT_EQ(findAll("T:\\linkdir\\*.*", kFindFiles), Names{});
    EXPECT_EQ(fileSize("T:\\linkdir\\inner.tmp"), 0);

    // The finder can stop early, start over, and several can be open at once.
    FileFinder outer, inner;
    EXPECT_EQ(outer.findFirst("T:\\*.*", kFindDirectories), "apple");
    EXPECT_EQ(inner.findFirst("T:\\Sub\\*.*", kFindFiles), "inner.tmp");
    EXPECT_EQ(inner.findNext(), "");
    EXPECT_EQ(outer.findNext(), "dir.tmp");
    outer.endFind();
    EXPECT_EQ(outer.findNext(), "");
    EXPECT_EQ(outer.findFirst("T:\\*.txt", kFindFiles), "c.txt");
}

TEST_F(Find, OddNamesAndSpecialFiles) {
    const std::string newline = "new\nline.tmp";
    const std::string quotes = "it's \"quoted\" .tmp";
    const std::string notUtf8 = "bad\xFF\xFE.tmp";
    writeFile(tmp / newline, 5);
    writeFile(tmp / quotes, 1);
    writeFile(tmp / notUtf8, 1);
    writeFile(tmp / "back\\slash.tmp", 1);
    ::mkdir((tmp / "back\\dir").c_str(), 0755);
    ASSERT_EQ(::mkfifo((tmp / "x.tmp").c_str(), 0644), 0);

    // Opening the pipe would block forever: fail loudly instead.
    ::alarm(20);
    const Names found = findAll("T:\\*.tmp", kFindFiles);
    ::alarm(0);
    EXPECT_EQ(found, (Names{notUtf8, quotes, newline, "x.tmp"}));
    EXPECT_EQ(findAll("T:\\*", kFindDirectories), Names{});
    EXPECT_EQ(fileSize("T:\\" + newline), 5);
    EXPECT_EQ(fileSize(tmp / "x.tmp"), 0);

    // A search follows the matcher's rules: a stray lead byte in the pattern
    // takes no part of a whole character in a name.
    writeFile(tmp / "\xC3\xA9t\xC3\xA9", 1);  // été
    writeFile(tmp / "\xC3" "at", 1);
    EXPECT_EQ(findAll("T:\\\xC3*", kFindFiles), Names{"\xC3" "at"});
    EXPECT_EQ(findAll("T:\\\xC3\xA9*", kFindFiles), Names{"\xC3\xA9t\xC3\xA9"});
}

// Every search a visit of T:\ makes, each with its own finder; how many names they found.
std::size_t visitRoot() {
    std::size_t total = 0;
    for (const auto& p : kJunk) total += findAll("T:\\" + p, kFindFiles).size();
    for (const char* p : {"f1*.*", "*.chk", "f?.tmp", "chk.*", "~*.*", "*.bak", "*.wbk", "*.log"})
        total += findAll(std::string("T:\\") + p, kFindFiles).size();
    total += findAll("T:\\*.*", kFindDirectories).size();
    return total;
}

// The cleaner's visit of T:\sub: every junk search, then its directories, through one finder.
Names visitSub() {
    FileFinder finder;
    Names names;
    for (const auto& p : kJunk)
        for (auto n = finder.findFirst("T:\\sub\\" + p, kFindFiles); !n.empty(); n = finder.findNext())
            names.push_back(n);
    for (auto n = finder.findFirst("T:\\sub\\*.*", kFindDirectories); !n.empty(); n = finder.findNext())
        names.push_back(n);
    return names;
}

TEST_F(Find, OneDirectoryReadServesAVisitUntilTheDirectoryChanges) {
    for (int i = 0; i < 40; ++i) writeFile(tmp / ("f" + std::to_string(i) + (i % 3 ? ".tmp" : ".chk")), 1);
    ::mkdir((tmp / "sub").c_str(), 0755);
    settle();

    const std::uint64_t before = directoryReadCount();
    const std::size_t found = visitRoot();  // 15 + 8 file searches and one for directories
    EXPECT_GT(found, 0u);
    EXPECT_EQ(directoryReadCount() - before, 1u);

    // A new file changes the directory: read again, and the file is there.
    writeFile(tmp / "late.tmp", 1);
    EXPECT_EQ(findAll("T:\\late.*", kFindFiles), (Names{"late.tmp"}));
    EXPECT_EQ(directoryReadCount() - before, 2u);
    settle();
    // A listing taken in the same clock tick as a change is read once more.
    EXPECT_EQ(visitRoot(), found + 1);  // late.tmp matches *.tmp only
    const std::uint64_t settled = directoryReadCount();
    EXPECT_LE(settled - before, 3u);
    EXPECT_EQ(visitRoot(), found + 1);
    EXPECT_EQ(directoryReadCount(), settled);

    // So does a deleted one.
    ASSERT_EQ(::unlink((tmp / "f1.tmp").c_str()), 0);
    EXPECT_EQ(findAll("T:\\f1.tmp", kFindFiles), Names{});

    // Searching elsewhere and coming back reads again (only the last listing is kept).
    EXPECT_EQ(findAll("T:\\sub\\*.*", kFindFiles), Names{});
    const std::uint64_t mark = directoryReadCount();
    findAll("T:\\*.tmp", kFindFiles);
    EXPECT_EQ(directoryReadCount() - mark, 1u);

    // The same inside a walk, the way the cleaner visits: the parent's search
    // for directories stays open, one finder serves every search of the child.
    FileFinder parent;
    ASSERT_EQ(parent.findFirst("T:\\*.*", kFindDirectories), "sub");
    writeFile(tmp / "sub/a.tmp", 1);
    settle();
    const std::uint64_t walkMark = directoryReadCount();
    EXPECT_EQ(visitSub(), Names{"a.tmp"});
    EXPECT_EQ(visitSub(), Names{"a.tmp"});
    EXPECT_EQ(directoryReadCount() - walkMark, 1u);
    writeFile(tmp / "sub/b.tmp", 1);
    EXPECT_EQ(visitSub(), (Names{"a.tmp", "b.tmp"}));
    ASSERT_EQ(::unlink((tmp / "sub/a.tmp").c_str()), 0);
    EXPECT_EQ(visitSub(), Names{"b.tmp"});
}

TEST_F(Find, ChangesWithinOneClockTickAreSeen) {
    // File systems stamp changes from a clock that ticks every few
    // milliseconds; these changes come faster than that.
    for (int i = 0; i < 200; ++i) {
        const std::string name = "n" + std::to_string(i) + ".tmp";
        writeFile(tmp / name, 1);
        ASSERT_EQ(findAll("T:\\" + name, kFindFiles), Names{name}) << i;
        ASSERT_EQ(::unlink((tmp / name).c_str()), 0);
        ASSERT_EQ(findAll("T:\\" + name, kFindFiles), Names{}) << i;
    }
}

TEST_F(Find, ChainDeeperThanPathMax) {
    constexpr int kDepth = 3000;
    ASSERT_EQ(::mkdir((tmp / "chain").c_str(), 0755), 0);
    int fd = ::open((tmp / "chain").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << i;
        const int child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(child, 0) << i;
        fd = child;
    }
    const int file = ::openat(fd, "bottom.tmp", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "1234567", 7), 7);
    ::close(file);
    ::close(fd);
    const int openBefore = openDescriptors();

    // Depth first, like the cleaner: the files of a directory, then its subdirectories.
    std::vector<std::string> hits;
    int deepest = 0;
    int openAtBottom = 0;
    std::function<void(const std::string&, int)> walk = [&](const std::string& dir, int depth) {
        deepest = std::max(deepest, depth);
        if (depth == kDepth) openAtBottom = openDescriptors();
        FileFinder files;
        for (auto n = files.findFirst(dir + "\\*.tmp", kFindFiles); !n.empty(); n = files.findNext())
            hits.push_back(dir + "\\" + n);
        FileFinder dirs;
        for (auto n = dirs.findFirst(dir + "\\*.*", kFindDirectories); !n.empty(); n = dirs.findNext())
            walk(dir + "\\" + n, depth + 1);
    };
    walk("T:\\chain", 0);
    EXPECT_EQ(deepest, kDepth);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_GT(nativePath(hits[0]).size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(fileSize(hits[0]), 7);
    EXPECT_EQ(fileSize(nativePath(hits[0])), 7);

    // The walk holds a bounded number of directories open, not one per level,
    // and none once it is over.
    EXPECT_GT(openAtBottom, 0);
    EXPECT_LT(openAtBottom, 300);
    EXPECT_LE(openDescriptors(), openBefore);
}

// Only open/ is listed, not locked/. Permission bits do not stop root, so look
// as an unprivileged user.
void expectOnlyTheReadableListed(const TempDir& tmp) {
    const std::string open = tmp / "open/*.*";
    const std::string locked = tmp / "locked/*.*";
    if (::geteuid() == 0) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            releaseFindCache();  // what root read must not reach the child
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
            int code = 0;
            if (findAll(open, kFindFiles) != Names{"f.tmp"}) code |= 1;
            if (!findAll(locked, kFindFiles).empty()) code |= 2;
            if (fileSize(tmp / "locked/f.tmp") != 1) code |= 4;  // entering is allowed
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: readable dir not listed, 2: unreadable dir listed, "
                                             "4: size through an unlistable dir failed, 10: setuid";
    } else {
        EXPECT_EQ(findAll(open, kFindFiles), Names{"f.tmp"});
        EXPECT_EQ(findAll(locked, kFindFiles), Names{});
    }
}

TEST_F(Find, UnreadableMissingAndVanishedDirectoriesYieldNothing) {
    ::mkdir((tmp / "open").c_str(), 0755);
    ::mkdir((tmp / "locked").c_str(), 0755);
    writeFile(tmp / "open/f.tmp", 1);
    writeFile(tmp / "locked/f.tmp", 1);
    ::chmod((tmp / "locked").c_str(), 0311);  // may be entered, not listed

    EXPECT_EQ(findAll("T:\\missing\\*.*", kFindFiles), Names{});
    EXPECT_EQ(findAll("T:\\open\\f.tmp\\*.*", kFindFiles), Names{});  // a file is no directory
    EXPECT_EQ(findAll(unmappedDrive() + "*.*", kFindFiles), Names{});
    EXPECT_EQ(findAll("T:\\", kFindFiles), Names{});

    ASSERT_NO_FATAL_FAILURE(expectOnlyTheReadableListed(tmp));
    ::chmod((tmp / "locked").c_str(), 0755);

    // A directory that goes away between searches.
    ::mkdir((tmp / "gone").c_str(), 0755);
    writeFile(tmp / "gone/a.tmp", 3);
    EXPECT_EQ(findAll("T:\\gone\\*.tmp", kFindFiles), Names{"a.tmp"});
    EXPECT_EQ(fileSize("T:\\gone\\a.tmp"), 3);
    ASSERT_EQ(std::system(("rm -rf '" + tmp / "gone" + "'").c_str()), 0);
    EXPECT_EQ(findAll("T:\\gone\\*.tmp", kFindFiles), Names{});
    EXPECT_EQ(fileSize("T:\\gone\\a.tmp"), 0);
    // ...and comes back as another directory of the same name, while a walk
    // (the open search below) holds the old one's ancestors open.
    FileFinder walk;
    ASSERT_EQ(walk.findFirst("T:\\*.*", kFindDirectories), "locked");
    ::mkdir((tmp / "gone").c_str(), 0755);
    ::mkdir((tmp / "gone/deeper").c_str(), 0755);
    writeFile(tmp / "gone/deeper/b.tmp", 4);
    EXPECT_EQ(findAll("T:\\gone\\deeper\\*.tmp", kFindFiles), Names{"b.tmp"});
    ASSERT_EQ(std::system(("rm -rf '" + tmp / "gone" + "'").c_str()), 0);
    ::mkdir((tmp / "gone").c_str(), 0755);
    ::mkdir((tmp / "gone/deeper").c_str(), 0755);
    writeFile(tmp / "gone/deeper/c.tmp", 5);
    EXPECT_EQ(findAll("T:\\gone\\deeper\\*.tmp", kFindFiles), Names{"c.tmp"});
    EXPECT_EQ(fileSize("T:\\gone\\deeper\\c.tmp"), 5);
}

TEST_F(Find, DirectoriesOfOtherFileSystemsAreNotOffered) {
    ::mkdir((tmp / "mnt").c_str(), 0755);
    ::mkdir((tmp / "plain").c_str(), 0755);
    if (::mount("zelko-test", (tmp / "mnt").c_str(), "tmpfs", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{tmp / "mnt"};
    writeFile(tmp / "mnt/inside.tmp", 1);
    EXPECT_EQ(findAll("T:\\*.*", kFindDirectories), Names{"plain"});
    EXPECT_EQ(findAll("T:\\*.*", kFindFiles), Names{});
    // Asked for by name, the mounted directory is still searched.
    EXPECT_EQ(findAll("T:\\mnt\\*.tmp", kFindFiles), Names{"inside.tmp"});
    // Nothing is held open once the searches are over: the disk can go.
    EXPECT_EQ(::umount2((tmp / "mnt").c_str(), 0), 0);
}

TEST_F(Find, SizesAreSixtyFourBitAndNeverFollowLinks) {
    const int fd = ::open((tmp / "sparse.bin").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    constexpr std::int64_t kSize = 3LL << 30;
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    ::close(fd);
    ASSERT_EQ(::symlink("sparse.bin", (tmp / "link").c_str()), 0);
    ::mkdir((tmp / "dir").c_str(), 0755);

    EXPECT_EQ(fileSize("T:\\sparse.bin"), kSize);
    EXPECT_EQ(fileSize(tmp / "sparse.bin"), kSize);
    EXPECT_EQ(fileSize("T:\\link"), static_cast<std::int64_t>(std::string("sparse.bin").size()));
    EXPECT_EQ(fileSize("T:\\dir"), 0);
    EXPECT_EQ(fileSize("T:\\missing"), 0);
    EXPECT_EQ(fileSize("T:\\"), 0);
    EXPECT_EQ(fileSize(unmappedDrive() + "x"), 0);
}

// A results list's total: every path as fileSize would size it, and each
// path once however often it is listed, short lists and long ones alike.
TEST_F(Find, TotalSizesEachPathOnceAsFileSizeWould)
{
    const auto write = [&](const std::string& relative, std::size_t bytes) {
        std::ofstream(tmp / relative) << std::string(bytes, 'x');
    };
    write("a.tmp", 100);
    ::mkdir((tmp / "sub").c_str(), 0755);
    write("sub/b.tmp", 20);
    ASSERT_EQ(::symlink("a.tmp", (tmp / "link.tmp").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (tmp / "linkdir").c_str()), 0);
    const std::vector<std::string> listed = {
        "T:\\a.tmp",          "T:\\sub\\b.tmp", "T:\\a.tmp",   tmp / "sub/b.tmp",         "T:\\link.tmp",
        "T:\\linkdir\\b.tmp", "T:\\sub",        "T:\\missing", unmappedDrive() + "x.tmp", "T:\\sub\\b.tmp"};
    // a.tmp, b.tmp in drive form and again natively, the link's own bytes;
    // nothing through a linked folder, for a folder or what is not there.
    const std::int64_t expected = 100 + 20 + 20 + 5;
    const auto at = [&listed](std::size_t i) { return listed[i]; };
    EXPECT_EQ(totalFileSize(listed.size(), at), expected);
    EXPECT_EQ(totalFileSize(0, at), 0);

    // Long enough to be sized on several threads, folders interleaved, every
    // tenth path listed twice; the caller is called back on its own thread.
    std::vector<std::string> many;
    std::int64_t manyBytes = 0;
    for (int d = 0; d < 40; ++d) ::mkdir((tmp / ("d" + std::to_string(d))).c_str(), 0755);
    for (int i = 0; i < 20000; ++i) {
        const std::string folder = "d" + std::to_string(i % 40), name = "f" + std::to_string(i) + ".tmp";
        write(folder + "/" + name, i % 5);
        manyBytes += i % 5;
        many.push_back("T:\\" + folder + "\\" + name);
        if (i % 10 == 0) many.push_back(many.back());
    }
    const std::thread::id caller = std::this_thread::get_id();
    bool calledElsewhere = false;
    const auto manyAt = [&many](std::size_t i) { return many[i]; };
    EXPECT_EQ(totalFileSize(many.size(), manyAt, [&] { calledElsewhere |= std::this_thread::get_id() != caller; }),
              manyBytes);
    EXPECT_FALSE(calledElsewhere);
    EXPECT_EQ(totalFileSize(many.size(), manyAt), manyBytes);
}

}  // namespace
}  // namespace platform
