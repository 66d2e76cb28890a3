// Behaviour tests drive real widgets: on Qt's offscreen platform unless the
// environment asks for a display (the integration runs under Xvfb).
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/doubles.h"
#include "toolkit/toolkit.h"

namespace {

tk::Application* theApp = nullptr;

// What the programs remember and choose lives in a folder of this process's
// own, emptied before each test: no test sees another's memory or the user's.
class StoreFolders {
public:
    StoreFolders()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelko-test-home.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        root_ = pattern;
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    }
    ~StoreFolders()
    {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    StoreFolders(const StoreFolders&) = delete;
    StoreFolders& operator=(const StoreFolders&) = delete;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

class EmptyStoreFoldersBeforeEachTest : public ::testing::EmptyTestEventListener {
public:
    explicit EmptyStoreFoldersBeforeEachTest(std::filesystem::path root) : root_(std::move(root)) {}
    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::error_code ec;
        if (root_.empty()) return;
        for (const char* folder : {"config", "state"}) std::filesystem::remove_all(root_ / folder, ec);
    }

private:
    std::filesystem::path root_;
};

}  // namespace

tk::Application& zelko::testing::testApp()
{
    return *theApp;
}

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests of every program before it runs any: a list needs
    // no toolkit, whose plugins (some unloaded before the leak check, so no
    // suppression can name them) would otherwise start under the sanitizer.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    const StoreFolders folders;
    // The listener list owns it.
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyStoreFoldersBeforeEachTest(folders.root()));
    tk::Application app(argc, argv);
    theApp = &app;
    tk::setSoundsEnabled(false);
    // Tests count the rounds of pending events a loop hands out: every call counts.
    tk::setPendingEventsPeriod(0);
    return RUN_ALL_TESTS();
}
