// The cleaner as a user first sees it: every row whole, the padded standard
// types in one straight column, the status texts whole, and the properties
// window's attribute group drawn on its skin.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "cleaner/forms.h"
#include "cleaner/properties.h"
#include "cleaner/shell.h"
#include "tests/cleaner/fixture.h"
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

// Both share one band under the results list and show a path: each is as
// tall as its text needs, descenders and all.
TEST_F(CleanerLook, StatusLineAndSelectionBoxShowTheirTextWhole)
{
    for (const char* name : {"标签2", "显框"}) {
        SCOPED_TRACE(name);
        main->control(name).setVisible(true);
        main->control(name).setCaption("C:\\Documents\\report.wbk gjpqy 删除文件");
        auto* w = window->findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_NE(w, nullptr);
        int room = w->contentsRect().height();
        // A line edit keeps a pixel above and below its text.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            room -= 2 + edit->textMargins().top() + edit->textMargins().bottom();
        EXPECT_GE(room, QFontMetrics(w->font()).height());
    }
}

int lightness(QRgb c) { return QColor(c).lightness(); }

// The lock box and the attribute group lie on the window's blue plate: the
// group lets it show through, says its title in light lettering, and the lock
// box keeps clear of that title.
TEST_F(CleanerLook, PropertiesAttributeGroupIsDrawnOnTheSkin)
{
    zelko::testing::TempTree tree;
    tree.file("setup.tmp", 100);
    main->control("显框").setCaption(tree.root() + "/setup.tmp");
    main->control("显框").setVisible(true);
    main->control("按钮7").click();
    QWidget* props = formWidget(brenvik::kPropertiesWindow);
    ASSERT_NE(props, nullptr);
    auto* group = props->findChild<QGroupBox*>(QStringLiteral("分组框1"));
    auto* lock = props->findChild<QCheckBox*>(QStringLiteral("选择框1"));
    ASSERT_TRUE(group && lock);
    const QImage shot = props->grab().toImage();

    // Below the boxes inside the group, and the plate to the right of it.
    const QPoint inside = group->geometry().bottomLeft() + QPoint(70, -12);
    const QPoint plate(group->geometry().right() + 20, inside.y());
    EXPECT_LT(std::abs(lightness(shot.pixel(inside)) - lightness(shot.pixel(plate))), 24);
    EXPECT_LT(lightness(shot.pixel(inside)), 128) << "no light panel under the group";

    // The title is lettered along the group's top edge, from a little in.
    const QFontMetrics metrics(group->font());
    const QRect title(group->x() + 8, group->y(), metrics.horizontalAdvance(group->title()) + 4, metrics.height());
    EXPECT_FALSE(title.intersects(lock->geometry())) << "the lock box lies over the group's title";
    const tk::Rgb ink = brenvik::propertiesWindowForm().find("分组框1")->textColor;
    ASSERT_TRUE(ink.isSet());
    int brightest = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            brightest = std::max(brightest, lightness(shot.pixel(x, y)));
    EXPECT_GE(brightest, QColor(ink.r, ink.g, ink.b).lightness() - 40) << "the title is lettered in the skin's ink";
    tk::destroyWindow(tk::findWindow(brenvik::kPropertiesWindow));
}

}  // namespace
