// The cleaner's lists as a user first sees them: every row whole, the padded
// standard types in one straight column.
#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTabBar>

#include <gtest/gtest.h>

#include "cleaner/forms.h"
#include "cleaner/shell.h"
#include "tests/support/doubles.h"

namespace {

// Finds a form by its object name among the visible top-level widgets; hidden ones are passed
// over, and no match gives null.
QWidget* formWidget(const std::string& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QString::fromStdString(name) && w->isVisible()) return w;
    return nullptr;
}

class CleanerLook : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, but TearDown still runs, which is why
    // it checks main for null.
    void SetUp() override
    {
        zelko::testing::installScriptedDialogs();
        main = brenvik::startCleaner(zelko::testing::testApp());
        ASSERT_NE(main, nullptr);
        main->control("选择列表框2").addItem("C:\\TEMP\\~wrd0001.tmp");
        main->control("选择列表框2").addItem("C:\\TEMP\\setup.tmp");
        // Rows added at the end reach the view with the next round of events.
        tk::processPendingEvents();
        window = formWidget(brenvik::kMainWindow);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (main && !main->destroyed()) tk::destroyWindow(main);
    }
    // Searches all descendants, so a list is found inside a tab page as well as directly on the
    // form; null if there is none.
    QAbstractItemView* list(const char* name) const
    {
        return window->findChild<QAbstractItemView*>(QString::fromUtf8(name));
    }

    tk::Window* main = nullptr;
    QWidget* window = nullptr;
};

TEST_F(CleanerLook, EveryListShowsItsFirstRowWholeWithItsCheckBox)
{
    auto* tabs = window->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    for (const char* name : {"选择列表框1", "选择列表框2", "选择列表框3"}) {
        SCOPED_TRACE(name);
        QAbstractItemView* view = list(name);
        ASSERT_NE(view, nullptr);
        // The rectangle is in viewport coordinates, so a negative top would mean the row is cut
        // off above. An empty list gives an empty rectangle and fails the height check.
        const QRect first = view->visualRect(view->model()->index(0, 0));
        EXPECT_GE(first.top(), 0);
        EXPECT_GE(first.height(), view->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, view) + 2);
        // Nothing of the tab strip lies over the list.
        const QWidget* tabControl = tabs->parentWidget();
        // mapTo needs an ancestor, so lists outside the tab control are left out. QRect's bottom
        // is the last row inside it: a strip 24 high at 0 has bottom 23, and the list may start at
        // 24.
        if (tabControl->isAncestorOf(view)) {
            EXPECT_GE(view->mapTo(tabControl, QPoint(0, 0)).y(), tabs->geometry().bottom() + 1);
        }
    }
}

TEST_F(CleanerLook, StandardTypesDescriptionsFormOneColumn)
{
    QAbstractItemView* view = list("选择列表框3");
    ASSERT_NE(view, nullptr);
    const QFontMetrics metrics(view->font());
    const auto& items = brenvik::standardTypeItems();
    ASSERT_FALSE(items.empty());
    // Equal character counts can still differ in pixels in a proportional font, so the width of
    // the first 13 characters is measured. Converting to QString first makes left count
    // characters, not UTF-8 bytes.
    const int column = metrics.horizontalAdvance(QString::fromStdString(items[0]).left(13));
    for (const auto& item : items)
        EXPECT_EQ(metrics.horizontalAdvance(QString::fromStdString(item).left(13)), column) << item;
}

}  // namespace
