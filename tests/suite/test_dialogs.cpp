// The toolkit's own dialogs as the programs show them, on the real dialog
// host: Chinese on a machine whose locale is not, and over the window that
// owns them, modal to it.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cleaner/shell.h"
#include "platform/mixer.h"
#include "player/playlist.h"
#include "player/shell.h"
#include "player/state.h"
#include "tests/cleaner/fixture.h"
#include "tests/support/doubles.h"
#include "tests/support/memory_mixer.h"

namespace {

// Qt's file dialog keeps its column widths in the user's settings; each run
// starts from none, so what it shows is what the toolkit asks for.
const zelko::testing::TempTree configHome;

// Before the application reads it: the machine's locale must not be what
// makes these texts Chinese.
const bool plainLocale = [] {
    setenv("XDG_CONFIG_HOME", configHome.root().c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    return true;
}();

// What the first modal dialog to open looked like, read as assistive
// technology reads it; the dialog is then dismissed.
struct SeenDialog {
    bool seen = false;
    std::vector<std::string> buttons;  // visible push buttons' accessible names
    QRect frame;
    bool hasOwner = false;
    Qt::WindowModality modality = Qt::NonModal;
    // A file dialog's detail view: the size, type and date texts of its rows,
    // and the columns too narrow for theirs.
    std::vector<std::string> cells;
    std::vector<int> narrowColumns;
};

void collectButtons(QAccessibleInterface* node, std::vector<std::string>& out)
{
    if (!node || node->state().invisible) return;
    if (node->role() == QAccessible::PushButton) out.push_back(node->text(QAccessible::Name).toStdString());
    for (int i = 0; i < node->childCount(); ++i) collectButtons(node->child(i), out);
}

class DialogWatch {
public:
    explicit DialogWatch(int rows) : rows_(rows)
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { look(); });
        timer_.start(10);
    }
    const SeenDialog& seen() const { return seen_; }

private:
    void look()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // A file dialog lists its folder in the background: wait for the rows.
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (view && view->model()->rowCount(view->rootIndex()) < rows_ && ++waits_ < 300) return;
        // Read where the window manager put it: shown on the screen, its
        // frame where it was at the last look. Mapped, it first reads as the
        // screen's corner until the manager's frame around it is known.
        const QRect frame = dialog->frameGeometry();
        const bool placed = dialog->windowHandle() && dialog->windowHandle()->isExposed() && frame == lastFrame_;
        lastFrame_ = frame;
        if (!placed && ++waits_ < 300) return;
        timer_.stop();
        if (view) readColumns(*view);
        seen_.seen = true;
        collectButtons(QAccessible::queryAccessibleInterface(dialog), seen_.buttons);
        seen_.frame = dialog->frameGeometry();
        seen_.hasOwner = dialog->parentWidget() != nullptr;
        seen_.modality = dialog->windowModality();
        dialog->reject();
    }
    void readColumns(QTreeView& view)
    {
        const int rows = view.model()->rowCount(view.rootIndex());
        for (int column = 1; column <= 3; ++column) {
            for (int row = 0; row < rows; ++row)
                seen_.cells.push_back(view.model()->index(row, column, view.rootIndex()).data().toString().toStdString());
            const int needed = static_cast<QAbstractItemView&>(view).sizeHintForColumn(column);
            if (view.header()->sectionSize(column) < needed) seen_.narrowColumns.push_back(column);
        }
    }
    QTimer timer_;
    int rows_, waits_ = 0;
    QRect lastFrame_;
    SeenDialog seen_;
};

// Runs `open`, which blocks in a dialog, and reports what that dialog showed
// (a file dialog once it lists `rows` entries).
SeenDialog watch(const std::function<void()>& open, int rows = 1)
{
    DialogWatch w(rows);
    open();
    return w.seen();
}

class RealDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        tk::setDialogHost(nullptr);
        zelko::testing::installRecordingMedia();
        mixer = std::make_shared<platform::MemoryMixer::State>();
        platform::setMixerOpener([this](std::uint32_t) -> std::unique_ptr<platform::MixerBackend> {
            if (noMixer) return nullptr;
            return std::make_unique<platform::MemoryMixer>(mixer);
        });
        zelvora::state() = zelvora::PlayerState{};
    }
    void TearDown() override
    {
        if (main && !main->destroyed()) tk::destroyWindow(main);
        platform::setMixerOpener({});
        platform::setMediaEngine(nullptr);
    }

    std::shared_ptr<platform::MemoryMixer::State> mixer;
    bool noMixer = false;
    tk::Window* main = nullptr;
};

// A button text with no Latin letter outside its mnemonic, e.g. "打开(O)".
bool chinese(const std::string& text)
{
    std::string rest = text;
    if (const auto open = rest.find('('); open != std::string::npos && rest.size() - open <= 4) rest.erase(open);
    if (rest.empty()) return false;
    for (unsigned char c : rest)
        if (std::isalpha(c)) return false;
    return true;
}

TEST_F(RealDialogs, EachProgramsFileDialogAndMessageBoxSpeakChineseOnAPlainLocale)
{
    ASSERT_EQ(QLocale::system().language(), QLocale::C);
    struct Case {
        const char* what;
        std::function<void()> open;
        std::vector<std::string> mustHave;
    };
    const Case cases[] = {
        {"Zelvora's open dialog",
         [this] {
             main = zelvora::startPlayer(zelko::testing::testApp());
             zelvora::mainControl("图形按钮2").click();
         },
         {"打开(O)", "取消"}},
        {"Zelvora's message box (no mixer)",
         [this] {
             noMixer = true;
             main = zelvora::startPlayer(zelko::testing::testApp());
         },
         {"确定"}},
        {"Brenvik's save dialog",
         [this] {
             main = brenvik::startCleaner(zelko::testing::testApp());
             main->control("通用对话框1").open();
         },
         {"保存(S)", "取消"}},
        {"Brenvik's message box (no drive ticked)",
         [this] {
             main = brenvik::startCleaner(zelko::testing::testApp());
             main->control("按钮1").click();
         },
         {"确定"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SeenDialog seen = watch(c.open);
        ASSERT_TRUE(seen.seen);
        for (const auto& text : c.mustHave)
            EXPECT_NE(std::find(seen.buttons.begin(), seen.buttons.end(), text), seen.buttons.end()) << text;
        for (const auto& text : seen.buttons) EXPECT_TRUE(chinese(text)) << text;
        if (main && !main->destroyed()) tk::destroyWindow(main);
        main = nullptr;
        noMixer = false;
    }
}

tk::WindowSpec ownerForm()
{
    return {.name = "Owner", .title = "Owner", .rect = {700, 500, 300, 200}, .visible = true,
            .controls = {{.kind = tk::Kind::FileDialog, .name = "通用对话框1", .caption = "打开"}}};
}

TEST_F(RealDialogs, MessageBoxAndFileDialogOpenOverTheirWindowModalToIt)
{
    struct Case {
        const char* what;
        std::function<void(tk::Window&)> open;
    };
    const Case cases[] = {
        {"message box", [](tk::Window&) { tk::messageBox("请选择要清理的磁盘或目录。", tk::MbInfoOk, "没有选择"); }},
        {"file dialog", [](tk::Window& w) { w.control("通用对话框1").open(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tk::Window* owner = tk::loadWindow(ownerForm());
        ASSERT_NE(owner, nullptr);
        tk::bringToFront(*owner);
        zelko::testing::pumpEvents(50);
        ASSERT_EQ(owner->left(), 700);
        ASSERT_EQ(owner->top(), 500);

        const SeenDialog seen = watch([&] { c.open(*owner); });
        ASSERT_TRUE(seen.seen);
        const QRect ownerRect(owner->left(), owner->top(), owner->width(), owner->height());
        EXPECT_TRUE(ownerRect.contains(seen.frame.center())) << seen.frame.x() << "," << seen.frame.y();
        EXPECT_TRUE(seen.hasOwner);
        EXPECT_EQ(seen.modality, Qt::WindowModal);
        tk::destroyWindow(owner);
    }
}

TEST_F(RealDialogs, FileDialogShowsSizesTypesAndDatesInChineseAndInFull)
{
    zelko::testing::TempTree folder;
    folder.file("clip.mp3", 438);
    folder.file("long.wav", 3 * 1024 * 1024 + 1);
    folder.dir("sub");
    tk::Window* owner = tk::loadWindow(ownerForm());
    ASSERT_NE(owner, nullptr);
    owner->control("通用对话框1").setInitialDirectory(folder.root());

    const SeenDialog seen = watch([&] { owner->control("通用对话框1").open(); }, 3);
    tk::destroyWindow(owner);
    ASSERT_TRUE(seen.seen);
    EXPECT_TRUE(seen.narrowColumns.empty());
    const auto has = [&](const std::string& text) {
        return std::find(seen.cells.begin(), seen.cells.end(), text) != seen.cells.end();
    };
    EXPECT_TRUE(has("438 字节"));
    EXPECT_TRUE(has("3.0 MB"));
    EXPECT_TRUE(has("文件夹"));
    const std::regex date(R"(\d{4}/\d{1,2}/\d{1,2} \d{1,2}:\d{2})");
    EXPECT_EQ(std::count_if(seen.cells.begin(), seen.cells.end(),
                            [&](const std::string& c) { return std::regex_match(c, date); }),
              3);
    for (const auto& cell : seen.cells) EXPECT_EQ(cell.find("bytes"), std::string::npos) << cell;
}

// The save dialog opens on the file type the program names, lists each type
// once in its own words, and reports the type the user confirmed with.
TEST_F(RealDialogs, SaveDialogOpensOnTheGivenFileTypeAndReportsTheOneChosen)
{
    zelko::testing::TempTree folder;
    main = brenvik::startCleaner(zelko::testing::testApp());
    tk::Control& dialog = main->control("通用对话框1");
    dialog.setInitialDirectory(folder.root());
    dialog.setFilterIndex(2);
    QStringList offered;
    QString openedOn;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible()) return;
        answer.stop();
        offered = shown->nameFilters();
        openedOn = shown->selectedNameFilter();
        shown->selectNameFilter(offered.value(0));
        shown->selectFile(QString::fromStdString(folder.root() + "/log.txt"));
        QMetaObject::invokeMethod(shown, "accept");
    });
    answer.start(10);
    ASSERT_TRUE(dialog.open());
    EXPECT_EQ(offered, (QStringList{QStringLiteral("文本文件(*.txt)"), QStringLiteral("UTF-8 文本 (*.txt)")}));
    EXPECT_EQ(openedOn, QStringLiteral("UTF-8 文本 (*.txt)"));
    EXPECT_EQ(dialog.filterIndex(), 1);
    EXPECT_EQ(dialog.fileName(), folder.root() + "/log.txt");
}

}  // namespace

// The playlist's "添加" lets the user pick several files in one go; each
// becomes an entry named after its file.
TEST_F(RealDialogs, ThePlaylistsAddDialogTakesSeveralFilesAtOnce)
{
    zelko::testing::TempTree folder;
    folder.file("一.mp3", 10);
    folder.file("two.wav", 10);
    folder.file("three.ogg", 10);
    main = zelvora::startPlayer(zelko::testing::testApp());
    ASSERT_NE(main, nullptr);
    zelvora::showPlaylist(true);
    tk::Window* playlist = zelvora::playlistWindow();
    playlist->control("目录框1").setPath(folder.root());
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible()) return;
        answer.stop();
        mode = shown->fileMode();
        shown->selectFile(QStringLiteral("\"一.mp3\" \"three.ogg\""));
        QMetaObject::invokeMethod(shown, "accept");
    });
    answer.start(10);
    playlist->control("按钮1").click();
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    tk::Control& list = playlist->control("选择列表框1");
    ASSERT_EQ(list.count(), 2);
    std::vector<std::string> names{list.itemText(0), list.itemText(1)};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"three.ogg", "一.mp3"}));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(list.itemValue(i), folder.root() + "/" + list.itemText(i));
}
