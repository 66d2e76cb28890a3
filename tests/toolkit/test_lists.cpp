// List items in bulk: exact bytes, values, tool tips, ticks, and removal that
// keeps order.
#include <gtest/gtest.h>

#include "tests/support/doubles.h"
#include "toolkit/toolkit.h"

using namespace tk;
using Texts = std::vector<std::string>;

namespace {

// Both tests start from a window with a list that can be ticked and a plain list box, loaded
// afresh in SetUp() and destroyed in TearDown(). list() looks its control up by name on each call,
// so it needs a loaded window.
class ListItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = loadWindow(WindowSpec{.name = "列表窗口", .rect = {0, 0, 200, 200},
                                       .controls = {{.kind = Kind::CheckedListBox, .name = "列表", .rect = {0, 0, 200, 200}},
                                                    {.kind = Kind::ListBox, .name = "普通", .rect = {0, 0, 10, 10}}}});
    }
    void TearDown() override { destroyWindow(window); }
    Control& list() { return window->control("列表"); }
    // Reads the rows back one by one through count() and itemText(), so a single comparison checks
    // number, order and bytes together.
    Texts texts()
    {
        Texts out;
        for (int i = 0; i < list().count(); ++i) out.push_back(list().itemText(i));
        return out;
    }
    Window* window = nullptr;
};

TEST_F(ListItems, InsertedTextsAndValuesComeBackByteForByte)
{
    // A row that is there first gives the bulk insert at 0 something to push down: with nine texts
    // inserted, "old" ends up at row 9.
    list().addItem("old");
    // Valid UTF-8 of every length, and bytes that only look like it.
    const Texts tricky{"plain", "中文 名", "emoji \xf0\x9f\x8e\xb5", "\xff\xfe", "overlong \xc0\xaf",
                       "surrogate \xed\xa0\x80", "cut \xe4\xb8", "too big \xf4\x90\x80\x80", "new\nline"};
    Texts values;
    for (const auto& t : tricky) values.push_back("C:\\dir\\" + t);
    list().insertItems(0, tricky, values);
    Texts expected = tricky;
    expected.push_back("old");
    EXPECT_EQ(texts(), expected);
    for (size_t i = 0; i < tricky.size(); ++i) {
        const int row = static_cast<int>(i);
        EXPECT_EQ(list().itemValue(row), values[i]) << i;
        EXPECT_FALSE(list().itemChecked(row)) << i;
    }
    // Row 9 is "old", which addItem() put in without a value, so it must not have picked one up
    // from the nine rows inserted above it.
    EXPECT_EQ(list().itemValue(static_cast<int>(tricky.size())), "");

    list().setItemChecked(1, true);
    list().setItemValue(1, "changed");
    EXPECT_TRUE(list().itemChecked(1));
    EXPECT_EQ(list().itemValue(1), "changed");
    list().setItemChecked(1, false);
    EXPECT_FALSE(list().itemChecked(1));

    // Values pair with texts by position; in the middle, in order.
    list().insertItems(2, {"x", "y"}, {"vx"});
    EXPECT_EQ(list().itemText(2), "x");
    EXPECT_EQ(list().itemText(3), "y");
    EXPECT_EQ(list().itemValue(2), "vx");
    EXPECT_EQ(list().itemValue(3), "");

    // A plain list box shows no ticks.
    Control& plain = window->control("普通");
    plain.insertItems(0, {"a"});
    EXPECT_FALSE(plain.itemChecked(0));
}

TEST_F(ListItems, RemovingWhereKeepsTheRestInOrderWithTheirData)
{
    list().removeItemsWhere([](int) { return true; });  // empty: nothing happens
    list().insertItems(0, {"a", "b", "c", "d", "e"}, {"va", "vb", "vc", "vd", "ve"});
    list().setItemChecked(1, true);
    list().setItemChecked(3, true);
    list().setItemToolTip(3, "tip d");
    list().setItemToolTip(4, "tip e");
    std::vector<int> asked;
    // Rows 0 and 2 are "a" and "c". The predicate also records what it is asked, which shows
    // whether the numbers shift while rows are being taken out.
    list().removeItemsWhere([&](int i) {
        asked.push_back(i);
        return i == 0 || i == 2;
    });
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4})) << "each row asked once, as it was before";
    EXPECT_EQ(texts(), (Texts{"b", "d", "e"}));
    EXPECT_EQ(list().itemValue(0), "vb");
    EXPECT_EQ(list().itemValue(2), "ve");
    // The ticks were set on rows 1 and 3, "b" and "d". With "a" and "c" gone these are rows 0 and
    // 1, and "e" at row 2 stays without one.
    EXPECT_TRUE(list().itemChecked(0));
    EXPECT_TRUE(list().itemChecked(1));
    EXPECT_FALSE(list().itemChecked(2));
    EXPECT_EQ(list().itemToolTip(0), "");
    EXPECT_EQ(list().itemToolTip(1), "tip d");
    EXPECT_EQ(list().itemToolTip(2), "tip e");

    // Rows added before a tip keep theirs empty; the tip stays with its row.
    list().insertItems(1, {"x"});
    // The list now reads b, x, d, e, z: the tip of "d" has moved from row 1 to row 2, and the new
    // rows are 1 and 4.
    list().addItem("z");
    EXPECT_EQ(list().itemToolTip(1), "");
    EXPECT_EQ(list().itemToolTip(2), "tip d");
    EXPECT_EQ(list().itemToolTip(4), "");
    // Row numbers start again from 0 after clear(), so the next row added is row 0 and must come
    // without a tip.
    list().clear();
    list().addItem("new");
    EXPECT_EQ(list().itemToolTip(0), "");
}

}  // namespace
