// Reading a walk's directories ahead on worker threads, over real files in a
// temporary folder mapped to drive T:.

#include "platform/read_ahead.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform {
namespace {

using Names = std::vector<std::string>;

// A visit holds one list of matches per pattern in this order, which lets walkAndCompare pair
// matches[p] with kPatterns[p].
const Names kPatterns = {"*.tmp", "*.??$", "chk.*", "~*.*", "0???????.nch", "*.OLD", "mscreate.dir", ""};

// Builds real files under a fresh folder and points drive T: at it through the environment. It
// must be constructed before the searches and read-aheads that use T: and outlive them, since its
// destructor unmaps the drive and deletes the files.
class Tree {
public:
    Tree() {
        char tmpl[] = "/tmp/zelko-ahead-XXXXXX";
        // mkdtemp writes the name it made back into tmpl. If it fails, root_ names a folder that
        // is not there, so no test file is created and the checks on the visits fail.
        root_ = ::mkdtemp(tmpl) != nullptr ? tmpl : "/nonexistent";
        ::setenv("ZELKO_DRIVE_T", root_.c_str(), 1);
        resetDriveMap();
    }
    ~Tree() {
        ::unsetenv("ZELKO_DRIVE_T");
        resetDriveMap();
        releaseFindCache();
        EXPECT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
    }
    void file(const std::string& relative) const {
        const std::string path = root_ + "/" + relative;
        // The search for slashes starts past the root, so B/c/d/deep.old makes B, B/c and B/c/d
        // and leaves the last part to the file. For a folder that an earlier file already made,
        // mkdir just fails and the loop goes on.
        for (std::size_t at = path.find('/', root_.size() + 1); at != std::string::npos; at = path.find('/', at + 1))
            ::mkdir(path.substr(0, at).c_str(), 0755);
        std::ofstream(path) << "x";
    }
    std::string operator/(const std::string& relative) const { return root_ + "/" + relative; }

private:
    std::string root_;
};

// The plain search that the read-ahead is measured against; an empty name ends it.
Names search(const std::string& pattern, int filter) {
    FileFinder finder;
    Names names;
    for (std::string n = finder.findFirst(pattern, filter); !n.empty(); n = finder.findNext()) names.push_back(n);
    return names;
}

// The count includes the entries . and .. and the descriptor that opendir itself holds, so only
// the difference between two calls means anything.
int openDescriptors() {
    int count = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (::readdir(fds) != nullptr) ++count;
        ::closedir(fds);
    }
    return count;
}

// Walks `dir` as the cleaner does, checking every visit against the searches
// it stands for; returns how many directories it visited.
int walkAndCompare(DirectoryReadAhead& ahead, const std::string& dir) {
    const auto visit = ahead.take(dir);
    if (!visit) {
        ADD_FAILURE() << "no visit for " << dir;
        return 0;
    }
    EXPECT_EQ(ahead.take(dir), nullptr) << "a visit is handed out once";
    EXPECT_EQ(visit->matches.size(), kPatterns.size());
    // Bounded by both sizes, because the size check above only records a failure and a short list
    // would otherwise be read past its end.
    for (std::size_t p = 0; p < kPatterns.size() && p < visit->matches.size(); ++p)
        EXPECT_EQ(visit->matches[p], search(dir + kPatterns[p], kFindFiles)) << dir << kPatterns[p];
    EXPECT_EQ(visit->directories, search(dir + "*.*", kFindDirectories)) << dir;
    int visited = 1;
    // Names with a leading dot are left out, so .hidden is never visited and a listed . or ..
    // cannot make the recursion endless.
    for (const std::string& name : visit->directories)
        if (name[0] != '.') visited += walkAndCompare(ahead, dir + name + "\\");
    return visited;
}

TEST(ReadAhead, EveryVisitIsWhatTheSearchesOfItsDirectoryFind) {
    Tree tree;
    for (const char* f : {"Zeta.TMP", "alpha.tmp", "Alpha.old", "~x.tmp", "a.b$", "chk.1", "01234567.nch",
                          "mscreate.dir", "keep.txt", ".dot.tmp", "new\nline.tmp", "bad\xff.tmp", "back\\slash.tmp"})
        tree.file(f);
    tree.file(".hidden/inside.tmp");
    tree.file("B/c/d/deep.old");
    tree.file("b2/x.tmp");
    for (int i = 0; i < 300; ++i) tree.file("wide/w" + std::to_string(i) + "/f.tmp");
    std::string chain = "chain";
    for (int i = 0; i < 80; ++i) chain += "/c";
    tree.file(chain + "/bottom.tmp");
    // Large enough that the walk leaves it to a worker and waits.
    for (int i = 0; i < 5000; ++i) tree.file("many/m" + std::to_string(i) + (i % 3 ? ".tmp" : ".txt"));
    struct stat many {};
    ASSERT_EQ(::stat((tree / "many").c_str(), &many), 0);
    if (many.st_size < 64 * 1024) std::fprintf(stderr, "note: this file system does not size folders by their names\n");
    // The link leads back to the folder it lies in, so a walk that followed it would never end.
    ASSERT_EQ(::symlink(".", (tree / "loop").c_str()), 0);
    ASSERT_EQ(::symlink("alpha.tmp", (tree / "link.tmp").c_str()), 0);
    ASSERT_EQ(::mkfifo((tree / "pipe.tmp").c_str(), 0644), 0);

    // From the walking thread alone up to more workers than processors.
    for (int workers : {1, 2, 6}) {
        DirectoryReadAhead ahead("T:", kPatterns, workers);
        // The root, then B with c and d, b2, wide with its 300 folders, chain with its 80, and
        // many: 388 visits. Neither .hidden nor loop is counted.
        EXPECT_EQ(walkAndCompare(ahead, "T:\\"), 1 + 3 + 1 + 301 + 81 + 1) << workers << " workers";
        EXPECT_EQ(ahead.take("T:\\.hidden\\"), nullptr) << "dot folders are not entered";
        EXPECT_EQ(ahead.take("T:\\loop\\"), nullptr) << "links are not followed";
        EXPECT_EQ(ahead.take("T:\\nowhere\\"), nullptr);
    }
}

TEST(ReadAhead, OnlyBareWildcardsAreReadAhead) {
    Tree tree;
    tree.file("sub/x.tmp");
    EXPECT_TRUE(DirectoryReadAhead::canMatch({"*.tmp", "~hh", ""}));
    // One pattern with a separator, of either kind, rules out the whole list, even beside a bare
    // wildcard.
    EXPECT_FALSE(DirectoryReadAhead::canMatch({"*.tmp", "sub\\*.tmp"}));
    EXPECT_FALSE(DirectoryReadAhead::canMatch({"sub/*.tmp"}));
    DirectoryReadAhead pathPattern("T:", {"sub\\*.tmp"});
    EXPECT_EQ(pathPattern.take("T:\\"), nullptr);
    DirectoryReadAhead notADrive("/tmp", {"*.tmp"});
    EXPECT_EQ(notADrive.take("/tmp\\"), nullptr);
}

TEST(ReadAhead, EndingMidWalkJoinsItsWorkersAndClosesEveryDirectory) {
    Tree tree;
    // More directories than the workers may read ahead, so that they stop and
    // wait for the walk; and a deep chain, so that some are held open.
    for (int i = 0; i < 1500; ++i) tree.file("w" + std::to_string(i) + "/f.tmp");
    std::string chain = "chain";
    for (int i = 0; i < 300; ++i) chain += "/c";
    tree.file(chain + "/bottom.tmp");
    const int before = openDescriptors();
    // From no visit at all, through the root alone, to the root and 49 of its folders.
    for (int taken : {0, 1, 3, 50}) {
        {
            // The inner block destroys the read-ahead before the descriptors are counted again.
            DirectoryReadAhead ahead("T:", kPatterns, 3);
            if (taken > 0) {
                const auto root = ahead.take("T:\\");
                ASSERT_NE(root, nullptr);
                for (int i = 1; i < taken; ++i)
                    EXPECT_NE(ahead.take("T:\\" + root->directories[i - 1] + "\\"), nullptr);
            }
        }
        EXPECT_EQ(openDescriptors(), before) << "after taking " << taken;
    }
}

}  // namespace
}  // namespace platform
