// List boxes over their item model: texts kept byte for byte, ticks, the
// current entry across removals, and a tick set through the view.
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "tests/support/doubles.h"
#include "toolkit/toolkit.h"

using namespace tk;

namespace {

// Gives each test a fresh window with a checked list above a plain one. The counter goes up each
// time the checked list reports a selection.
class ItemListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = loadWindow(
            WindowSpec{.name = "列表窗",
                       .rect = {0, 0, 200, 200},
                       .controls = {{.kind = Kind::CheckedListBox, .name = "勾选", .rect = {0, 0, 200, 100}},
                                    {.kind = Kind::ListBox, .name = "日志", .rect = {0, 100, 200, 100}}}},
            [this](Window& w) { w.control("勾选").onItemSelected([this] { ++selected; }); });
    }
    // The selection handler writes into the fixture through this, so the window goes while the
    // fixture is still alive.
    void TearDown() override { destroyWindow(window); }

    Control& list() const { return window->control("勾选"); }
    // Reads through the control and not the view, so additions the view has yet to receive are
    // included.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < list().count(); ++i) out.push_back(list().itemText(i));
        return out;
    }

    Window* window = nullptr;
    int selected = 0;
};

TEST_F(ItemListTest, RemovingManyAtOnceKeepsOrderTicksAndTheCurrentEntry)
{
    for (int i = 0; i < 10; ++i) list().addItem(std::to_string(i));
    for (int i : {1, 5, 9}) list().setItemChecked(i, true);
    list().setSelection(6);
    // A selection set by the program is reported too, once.
    EXPECT_EQ(selected, 1);

    // Row numbers refer to the list as it was before the call and may come in any order. The
    // repeated 3 counts once, 42 and -1 are ignored, so three of ten rows go.
    list().removeItems({8, 1, 3, 3, 42, -1});
    EXPECT_EQ(texts(), (std::vector<std::string>{"0", "2", "4", "5", "6", "7", "9"}));
    std::vector<bool> ticks;
    for (int i = 0; i < list().count(); ++i) ticks.push_back(list().itemChecked(i));
    // Of the ticks on 1, 5 and 9, the first went with its row; "5" now stands at row 3 and "9" at
    // row 6.
    EXPECT_EQ(ticks, (std::vector<bool>{false, false, false, true, false, false, true}));
    // Rows 1 and 3 lay above row 6 and row 8 below it, so 6 becomes 4.
    EXPECT_EQ(list().selection(), 4) << "the current entry moved up with its row";

    // These rows now hold "6" and "7". Removing the current entry leaves none current; no
    // neighbour takes its place.
    list().removeItems({4, 5});  // one run, holding the current entry
    EXPECT_EQ(texts(), (std::vector<std::string>{"0", "2", "4", "5", "9"}));
    EXPECT_EQ(list().selection(), -1);
    list().removeItem(0);
    list().removeItems({});
    EXPECT_EQ(texts(), (std::vector<std::string>{"2", "4", "5", "9"}));
    EXPECT_EQ(selected, 1) << "removals are not the user's choice";
    // A row past the end reads as an empty, unticked entry.
    EXPECT_EQ(list().itemText(99), "");
    EXPECT_FALSE(list().itemChecked(99));
}

TEST_F(ItemListTest, TextsAreKeptByteForByteAndAPlainListHasNoTicks)
{
    Control& log = window->control("日志");
    // The bytes ff and fe never occur in valid UTF-8, so a detour through a decoded string would
    // lose them.
    const std::string odd = "C:\\bad\xff\xfe.tmp";
    log.addItem(odd);
    log.insertItem(0, "第一");
    // The insertion moved the odd text to row 1. That row exists, so the tick is refused for the
    // kind of list and not for its range.
    log.setItemChecked(1, true);
    EXPECT_EQ(log.itemText(0), "第一");
    EXPECT_EQ(log.itemText(1), odd);
    EXPECT_FALSE(log.itemChecked(1));
    log.clear();
    EXPECT_EQ(log.count(), 0);
}

// Texts share one block of bytes: removing most of a long list again and
// again, inserting anywhere in between, every text stays what it was.
TEST_F(ItemListTest, TextsOutliveRemovalsAndInsertionsInAnyOrder)
{
    // A plain vector gets the same edits as the list and serves as the reference after each round.
    std::vector<std::string> model;
    const auto text = [](int i) {
        return "C:\\folder" + std::to_string(i % 97) + "\\file" + std::to_string(i) + ".tmp";
    };
    for (int i = 0; i < 20000; ++i) {
        model.push_back(text(i));
        list().addItem(model.back());
    }
    // The explicit length carries the text past its inner NUL. Eleven takes in ten characters and
    // the literal's closing NUL, so the stored text ends in a NUL as well.
    list().insertItem(0, std::string("nul\0inside", 11));
    model.insert(model.begin(), std::string("nul\0inside", 11));
    list().insertItem(5, "");
    model.insert(model.begin() + 5, "");
    for (int round = 0; round < 6; ++round) {
        std::vector<int> gone;
        // Every third row goes unless its number divides by four, about a quarter of the list in
        // scattered places: round 0 takes 3, 6, 9, 15 and so on. The start shifts with the round.
        for (int i = round % 3; i < static_cast<int>(model.size()); i += 3)
            if (i % 4 != 0) gone.push_back(i);
        list().removeItems(gone);
        // Erased from the highest row down, so the numbers still to come stay valid.
        for (auto at = gone.rbegin(); at != gone.rend(); ++at) model.erase(model.begin() + *at);
        const std::vector<std::string> more = {text(100000 + round), text(200000 + round)};
        // The vector grows only after this call, so both sides work out the same middle row.
        list().insertItems(static_cast<int>(model.size() / 2), more);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(model.size() / 2), more.begin(), more.end());
        for (int i = 0; i < 500; ++i) {
            // Each batch has its own range of numbers, so a text turning up in the wrong row
            // cannot pass for the right one.
            model.push_back(text(300000 + round * 1000 + i));
            list().addItem(model.back());
        }
        ASSERT_EQ(texts(), model) << "round " << round;
    }
}

TEST_F(ItemListTest, ATickTheViewSetsIsTheProgramsTickAndTheUsersOnlyAreTold)
{
    std::vector<int> toldOf;
    list().onItemChecked([&](int row) { toldOf.push_back(row); });
    list().addItem("a");
    list().addItem("b");
    // Set with the handler already attached, so a report of it would show up in toldOf.
    list().setItemChecked(1, true);
    list().setItemToolTip(1, "说明 b");
    QAbstractItemView* widget = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Windows of earlier tests may await their deletion still.
        auto* w = top->property("tkWindow").value<void*>();
        // The pointer is only compared, not followed, since its window may already be destroyed.
        if (w != window) continue;
        widget = top->findChild<QAbstractItemView*>(QStringLiteral("勾选"));
    }
    ASSERT_NE(widget, nullptr);
    // Additions reach the view together, on the next round of events.
    EXPECT_EQ(list().count(), 2);
    EXPECT_EQ(widget->model()->rowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget->model()->rowCount(), 2);
    const QModelIndex first = widget->model()->index(0, 0);
    EXPECT_EQ(widget->model()->data(first, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(widget->model()->flags(first) & Qt::ItemIsUserCheckable);
    // Goes in through the model, the way a click on the box does in Qt.
    widget->model()->setData(first, Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(list().itemChecked(0));
    widget->model()->setData(first, Qt::Checked, Qt::CheckStateRole);  // no change
    // One entry for row 0 proves two things: the repeated tick was not reported again, and row 1
    // was not reported at all.
    EXPECT_EQ(toldOf, std::vector<int>{0}) << "the program's own tick is not the user's";
    EXPECT_EQ(widget->model()->data(first, Qt::DisplayRole).toString(), QStringLiteral("a"));
    const QModelIndex second = widget->model()->index(1, 0);
    EXPECT_EQ(widget->model()->data(second, Qt::ToolTipRole).toString(), QStringLiteral("说明 b"));
    EXPECT_EQ(widget->model()->data(second, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("说明 b"));
    // Without a tool tip the model gives an invalid value, not an empty text.
    EXPECT_FALSE(widget->model()->data(first, Qt::ToolTipRole).isValid());
}

}  // namespace
