// The properties window over real files that the C: drive is pointed at.
#include <QImage>
#include <QString>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include <gtest/gtest.h>

#include "cleaner/properties.h"
#include "cleaner/shell.h"
#include "platform/attributes.h"
#include "platform/files.h"
#include "tests/cleaner/fixture.h"
#include "tests/support/doubles.h"
#include "tests/support/form_layout.h"

using namespace brenvik;
using zelko::testing::TempTree;

namespace {

// What the three editable boxes show. The system box is left out because it never takes a tick;
// tests check it separately.
struct Ticks {
    bool readOnly, hidden, archive;
    bool operator==(const Ticks&) const = default;
};

// Lets a failed EXPECT_EQ print the three ticks by name; GoogleTest would otherwise dump the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Ticks& t)
{
    return os << "{只读 " << t.readOnly << ", 隐藏 " << t.hidden << ", 存档 " << t.archive << "}";
}

// Runs the real main window with C: pointed at a temporary folder, so a path such as C:\a.tmp in
// the window and native("a.tmp") in a system call name the same file.
class PropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs = &zelko::testing::installScriptedDialogs();
        ::chmod(tree.root().c_str(), 0755);
        // The variable is set first and the drive map reset after it, so no mapping from an
        // earlier test stays in use. Both come before the cleaner starts.
        setenv("ZELKO_DRIVE_C", tree.root().c_str(), 1);
        platform::resetDriveMap();
        main = startCleaner(zelko::testing::testApp());
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion may leave the properties window open, so it is
        // closed here, before the main window. `main` is null if SetUp failed, since TearDown runs
        // even then.
        if (tk::Window* props = tk::findWindow(kPropertiesWindow)) tk::destroyWindow(props);
        if (main && !main->destroyed()) tk::destroyWindow(main);
        unsetenv("ZELKO_DRIVE_C");
        platform::resetDriveMap();
    }
    // The path for direct system calls, which know nothing of drive letters.
    std::string native(const std::string& name) const { return tree.root() + "/" + name; }

    // Opens the window on `text` as if a result entry (or a failure) had put it in the selection box.
    tk::Window& openOn(const std::string& text)
    {
        // The caption alone is not enough: a hidden selection box counts as nothing selected, and
        // 按钮7 would then ask for a file. An empty caption in a visible box still opens the window.
        main->control("显框").setCaption(text);
        main->control("显框").setVisible(true);
        main->control("按钮7").click();
        tk::Window* props = tk::findWindow(kPropertiesWindow);
        EXPECT_NE(props, nullptr);
        return *props;
    }
    // The order follows the fields of Ticks, not the numbers of the boxes: 2 is read-only, 5 is
    // hidden, 3 is archive.
    static Ticks ticks(tk::Window& props)
    {
        return {props.control("选择框2").checked(), props.control("选择框5").checked(),
                props.control("选择框3").checked()};
    }
    // Looks the window up by name again, because a reference from openOn must not be used once the
    // window has been destroyed.
    static bool closed() { return tk::findWindow(kPropertiesWindow) == nullptr; }

    TempTree tree;
    zelko::testing::ScriptedDialogHost* dialogs = nullptr;
    tk::Window* main = nullptr;
};

TEST_F(PropertiesTest, WithNothingSelectedAsksForAFile)
{
    main->control("按钮7").click();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0], (zelko::testing::ShownMessage{"请选择欲查看属性的文件", 64, "请选择"}));
    EXPECT_TRUE(dialogs->modalWindows.empty());
    EXPECT_TRUE(closed());
}

TEST_F(PropertiesTest, OpensModalOnTheSelectedResult)
{
    tree.file("sub/a.tmp", 2048);
    // The whole route a user takes: tick an area, scan with 按钮1, select the first result, then
    // open its properties. Other tests skip this through openOn.
    main->control("选择列表框1").setItemChecked(0, true);
    main->control("按钮1").click();
    main->control("选择列表框2").setSelection(0);
    main->setLeft(300);
    main->setTop(200);
    main->control("按钮7").click();
    EXPECT_EQ(dialogs->modalWindows, std::vector<std::string>{kPropertiesWindow});
    tk::Window* props = tk::findWindow(kPropertiesWindow);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->left(), 300 + (446 - 352) / 2) << "over the middle of the main window";
    // Half of the odd difference 201 is rounded down to 100, so the top is 300; the left is 300 +
    // 47 = 347.
    EXPECT_EQ(props->top(), 200 + (438 - 237) / 2);
    EXPECT_EQ(props->title(), "C:\\sub\\a.tmp");
    EXPECT_EQ(props->control("标签5").caption(), "C:\\sub\\a.tmp");
    EXPECT_EQ(props->control("标签8").caption(), "2.00KB");
    // The file is created during the test, so its time cannot be known beforehand and only the
    // format is checked.
    EXPECT_TRUE(std::regex_match(props->control("标签6").caption(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << props->control("标签6").caption();
    // The window opens locked: the lock box is unticked and the group with the attribute boxes is
    // disabled.
    EXPECT_TRUE(props->control("分组框1").disabled());
    EXPECT_FALSE(props->control("选择框1").checked());
    props->control("按钮1").click();
    EXPECT_TRUE(closed());

    // A new scan hides the selection again.
    main->control("按钮1").click();
    main->control("按钮7").click();
    EXPECT_EQ(dialogs->messages.back().title, "请选择");
}

TEST_F(PropertiesTest, TicksFollowTheExactWordAndClosingUnchangedWritesNothing)
{
    // Read-only is 1, hidden 2 and archive 32. The ticks appear only when the word is exactly a
    // sum of these, so 35 shows all three. With another bit present, as in 6, 36 or 160, no box is
    // ticked although 2 or 32 may be set.
    const struct {
        int word;
        Ticks ticks;
    } cases[] = {
        {0, {false, false, false}},  {1, {true, false, false}},  {2, {false, true, false}},
        {3, {true, true, false}},    {32, {false, false, true}}, {33, {true, false, true}},
        {34, {false, true, true}},   {35, {true, true, true}},   {6, {false, false, false}},
        {36, {false, false, false}}, {160, {false, false, false}},
    };
    tree.file("a.tmp");
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::setFileAttributes("C:\\a.tmp", c.word)) << c.word;
        tk::Window& props = openOn("C:\\a.tmp");
        EXPECT_EQ(ticks(props), c.ticks) << c.word;
        // The system box stays empty even for 6 and 36, which contain the system bit 4.
        EXPECT_FALSE(props.control("选择框4").checked()) << c.word;
        props.control("按钮1").click();
        EXPECT_TRUE(closed()) << c.word;
        // For 6 the boxes all show unticked, yet the word must still be 6 afterwards. Writing back
        // what the boxes show would turn it into 0.
        EXPECT_EQ(platform::fileAttributes("C:\\a.tmp"), c.word) << c.word;
    }
}

TEST_F(PropertiesTest, AFileWithNothingStoredIsLeftWithNothingStored)
{
    tree.file("plain.tmp");
    tk::Window& props = openOn("C:\\plain.tmp");
    // A file without a stored word counts as 32, so archive is ticked.
    EXPECT_EQ(ticks(props), (Ticks{false, false, true}));
    props.control("按钮1").click();
    char buf[16];
    // A negative result means the attribute is absent: closing must not store the default 32 that
    // the window displayed.
    EXPECT_LT(::getxattr(native("plain.tmp").c_str(), "user.DOSATTRIB", buf, sizeof buf), 0);
}

TEST_F(PropertiesTest, SizesInKilobytesWithTwoDecimals)
{
    tree.file("two.tmp", 2048);
    tree.file("half.tmp", 1536);
    tree.file("empty.tmp", 0);
    // 3 GiB is 3221225472 bytes, more than a signed 32-bit size can hold, and gives 3145728 KB.
    // The LL suffix keeps the shift itself from overflowing an int.
    ASSERT_EQ(::truncate(native("empty.tmp").c_str(), 3LL << 30), 0);  // sparse: 3 GiB, no blocks
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\two.tmp", "2.00KB"}, {"C:\\half.tmp", "1.50KB"}, {"C:\\empty.tmp", "3145728.00KB"}};
    for (const auto& [path, text] : cases) {
        tk::Window& props = openOn(path);
        EXPECT_EQ(props.control("标签8").caption(), text) << path;
        props.control("按钮1").click();
    }
    EXPECT_EQ(fileSizeText(0), "0.00KB");
    // One byte is about 0.00098 KB, which rounds to 0.00 and so looks the same as an empty file.
    EXPECT_EQ(fileSizeText(1), "0.00KB");
    // Here even the number of kilobytes, 5368709120, is beyond 32 bits.
    EXPECT_EQ(fileSizeText(5LL << 40), "5368709120.00KB");
}

TEST_F(PropertiesTest, TheLockGuardsTheBoxesAndKeepsTheirTicks)
{
    tree.file("a.tmp");
    tk::Window& props = openOn("C:\\a.tmp");
    tk::Control& lock = props.control("选择框1");
    tk::Control& group = props.control("分组框1");

    props.control("选择框2").click();  // locked: the click does not reach the box
    EXPECT_FALSE(props.control("选择框2").checked());

    lock.click();
    EXPECT_TRUE(lock.checked());
    EXPECT_FALSE(group.disabled());
    props.control("选择框2").click();
    // Archive starts ticked because the new file counts as 32, so this click removes the tick.
    props.control("选择框3").click();
    EXPECT_EQ(ticks(props), (Ticks{true, false, false}));
    // The group is enabled at this point, but the system box is disabled in its own right, so
    // unlocking does not open it.
    props.control("选择框4").click();
    EXPECT_FALSE(props.control("选择框4").checked()) << "the system box never takes a tick";
    EXPECT_TRUE(props.control("选择框4").disabled());

    lock.click();
    EXPECT_TRUE(group.disabled());
    EXPECT_EQ(ticks(props), (Ticks{true, false, false}));
    props.control("按钮1").click();  // written although locked again
    // The default 32 loses its archive bit and gains read-only, leaving 1. The lock only stops
    // clicks; it does not cancel changes already made.
    EXPECT_EQ(platform::fileAttributes("C:\\a.tmp"), 1);
    struct stat st {};
    ASSERT_EQ(::stat(native("a.tmp").c_str(), &st), 0);
    // Read-only also reaches the real file: the owner's write permission is gone.
    EXPECT_FALSE(st.st_mode & S_IWUSR);
}

// Only the bits whose boxes changed are written; the rest of the word,
// shown or not, stays as the file had it.
TEST_F(PropertiesTest, OnlyTheChangedBoxesReachTheFile)
{
    // A changed box sets or clears its own bit in the word. Clearing hidden in 35 gives 33, and
    // adding hidden to 160 gives 162. What counts as changed is measured against the tick shown at
    // opening, not against the bit in the file.
    const struct {
        int before;
        const char* boxes;  // boxes clicked after unlocking
        int after;
    } cases[] = {
        {6, "选择框2", 7},          // hidden and system: read-only added, system kept
        {36, "选择框3", 36},        // archive shown unticked; ticking it changes nothing
        {36, "选择框5", 38},
        {35, "选择框5", 33},
        {33, "选择框2", 32},
        {0, "选择框3", 32},
        {160, "选择框5", 162},      // a bit the window never shows survives
    };
    tree.file("a.tmp");
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::setFileAttributes("C:\\a.tmp", c.before));
        tk::Window& props = openOn("C:\\a.tmp");
        // The boxes must be unlocked first; a click on a locked one would be ignored and the case
        // would test nothing.
        props.control("选择框1").click();
        props.control(c.boxes).click();
        props.control("按钮1").click();
        EXPECT_EQ(platform::fileAttributes("C:\\a.tmp"), c.after) << c.before << " " << c.boxes;
    }
}

// The title cannot hold every byte of a name; the window keeps the bytes.
// Someone else changes the file while the window is open: their bits stay.
TEST_F(PropertiesTest, ChangesMadeMeanwhileByOthersAreKept)
{
    tree.file("a.tmp");
    tk::Window& props = openOn("C:\\a.tmp");
    // The window has already read the word as 32 when the file becomes 36, so what it shows is now
    // out of date.
    ASSERT_TRUE(platform::setFileAttributes("C:\\a.tmp", 32 | 4));
    props.control("选择框1").click();
    props.control("选择框2").click();
    props.control("按钮1").click();
    // Read-only is added to the word as it stands at closing: 36 + 1 = 37. Using the word read at
    // opening would give 33 and lose the system bit.
    EXPECT_EQ(platform::fileAttributes("C:\\a.tmp"), 37);
}

TEST_F(PropertiesTest, NamesWithQuotesNewlinesAndStrayBytes)
{
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so any conversion through Unicode text
    // could damage the name. The dot also ends the last hex escape; a hex digit there would be
    // taken as part of it.
    const std::string name = "q\"u\no\xff\xfe.tmp";
    tree.file(name, 1536);
    ASSERT_TRUE(platform::setFileAttributes(native(name), 33));
    tk::Window& props = openOn("C:\\" + name);
    // The label must return the name byte for byte, since a changed name would no longer lead to
    // the file.
    EXPECT_EQ(props.control("标签5").caption(), "C:\\" + name);
    EXPECT_EQ(props.control("标签8").caption(), "1.50KB");
    EXPECT_EQ(ticks(props), (Ticks{true, false, true}));
    props.control("选择框1").click();
    props.control("选择框5").click();
    props.control("按钮1").click();
    // 33 plus the hidden bit 2 is 35, read through the native path to show that the right file was
    // written.
    EXPECT_EQ(platform::fileAttributes(native(name)), 35);
}

TEST_F(PropertiesTest, NoFileBehindTheTextShowsEmptyAndWritesNothing)
{
    tree.file("kept.tmp");
    ASSERT_EQ(::mkfifo(native("pipe.tmp").c_str(), 0644), 0);
    // The link points to a regular file, so following it would show that file's size and ticks,
    // and closing would change its attributes.
    ASSERT_EQ(::symlink(native("kept.tmp").c_str(), native("link.tmp").c_str()), 0);
    // The first text is a failure message with a real path inside it; the path must not be picked
    // out and used. The others are a missing file, a pipe, a link and an empty text.
    for (const char* text : {"删除文件C:\\kept.tmp失败!", "C:\\gone.tmp", "C:\\pipe.tmp", "C:\\link.tmp", ""}) {
        tk::Window& props = openOn(text);
        EXPECT_EQ(props.control("标签5").caption(), text);
        EXPECT_EQ(props.control("标签6").caption(), "") << text;
        EXPECT_EQ(props.control("标签8").caption(), "") << text;
        EXPECT_EQ(ticks(props), (Ticks{false, false, false})) << text;
        // Boxes are ticked on purpose, so that closing has changes it could wrongly write.
        props.control("选择框1").click();
        props.control("选择框2").click();
        props.control("选择框5").click();
        props.control("按钮1").click();
        EXPECT_TRUE(closed()) << text;
    }
    // Still the default 32: neither the message that names this file nor the link to it let the
    // ticks through.
    EXPECT_EQ(platform::fileAttributes("C:\\kept.tmp"), 32);
    struct stat st {};
    ASSERT_EQ(::lstat(native("pipe.tmp").c_str(), &st), 0);
    // The mask drops the file type bits. Setting read-only on the pipe would have removed its
    // write permission and changed 0644.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(PropertiesTest, ACloseRequestClosesWithoutWriting)
{
    tree.file("a.tmp");
    tk::Window& props = openOn("C:\\a.tmp");
    props.control("选择框1").click();
    props.control("选择框2").click();
    // Unlike 按钮1, which writes the changed boxes, a close request drops them. Events are pumped
    // before the check so that the request can be carried out.
    props.requestClose();
    zelko::testing::pumpEvents(20);
    EXPECT_TRUE(closed());
    EXPECT_EQ(platform::fileAttributes("C:\\a.tmp"), 32);
}

// Checks the form description itself, without opening a window, so it needs neither the fixture
// nor a mapped drive.
TEST(PropertiesForm, PropertiesWindowLayout)
{
    using tk::Kind;
    // Each rectangle is left, top, width, height. Boxes with 分组框1 as parent are placed relative to
    // it, so 选择框2 at 13, 17 lies at 33, 140 in the window.
    const zelko::testing::ControlRow rows[] = {
        {"标签5", Kind::Label, {83, 26, 243, 19}},
        {"标签6", Kind::Label, {115, 54, 210, 19}},
        {"标签8", Kind::Label, {86, 82, 86, 19}},
        {"选择框1", Kind::CheckBox, {21, 109, 46, 14}},
        {"分组框1", Kind::GroupBox, {20, 123, 156, 75}},
        {"选择框2", Kind::CheckBox, {13, 17, 46, 14}, "分组框1"},
        {"选择框5", Kind::CheckBox, {88, 17, 46, 14}, "分组框1"},
        {"选择框3", Kind::CheckBox, {13, 40, 46, 14}, "分组框1"},
        {"选择框4", Kind::CheckBox, {88, 40, 46, 14}, "分组框1"},
        {"按钮1", Kind::Button, {245, 177, 76, 27}},
    };
    const tk::WindowSpec& form = propertiesWindowForm();
    zelko::testing::expectControls(form, rows);
    // What each says, and which the user may not change.
    const struct {
        const char* name;
        const char* caption;
        bool disabled;
    } texts[] = {
        {"标签5", "", false},        {"标签6", "", false},   {"标签8", "", false},   {"选择框1", "设置", false},
        {"分组框1", "设置文件属性", true}, {"选择框2", "只读", false}, {"选择框5", "隐藏", false}, {"选择框3", "存档", false},
        {"选择框4", "系统", true},   {"按钮1", "关闭", false},
    };
    for (const auto& t : texts) {
        const tk::ControlSpec* c = form.find(t.name);
        // Stops the test here if a name is not found, because the next lines read through the
        // pointer.
        ASSERT_NE(c, nullptr) << t.name;
        EXPECT_EQ(c->caption, t.caption) << t.name;
        EXPECT_EQ(c->disabled, t.disabled) << t.name;
        if (c->kind == Kind::Label) {
            EXPECT_EQ(c->picture, "brenvik/label_texture.png") << t.name;
        }
    }
    // The form has no title of its own; the path is filled in when the window opens.
    EXPECT_EQ(form.title, "");
    EXPECT_EQ(form.rect.width, 352);
    EXPECT_EQ(form.rect.height, 237);
    EXPECT_EQ(form.border, tk::BorderStyle::None);

    // An image that cannot be loaded has size 0 x 0, so these comparisons also catch a missing or
    // unreadable asset.
    const auto size = [](const std::string& asset) {
        return QImage(QString::fromStdString(tk::assetPath(asset))).size();
    };
    // The picture is one pixel wider and one pixel lower in height than the 352 x 237 window, so
    // the two sizes must not be assumed equal.
    EXPECT_EQ(size(form.picture), QSize(353, 236));
    EXPECT_EQ(size("brenvik/label_texture.png"), QSize(200, 68));
}

}  // namespace
