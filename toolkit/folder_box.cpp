// The directory box: the folders from the root down to the current one, each
// a step further in, then the current folder's subfolders one step further;
// a double click on any of them goes there, up as well as down.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QStyle>
#include <QStyledItemDelegate>

#include "platform/files.h"
#include "toolkit/internal.h"
#include "toolkit/qt_text.h"

namespace tk::detail {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIconRole = Qt::UserRole + 2;
constexpr int kIndent = 10;  // pixels per step in

// Each row drawn as far in as its folder lies, with its folder's icon. The
// icons are fetched when first drawn: the style reads them from files of a
// format it must guess, which loads every image format plugin, and a hidden
// window's box (the playlist's at start-up) need not pay for that.
class IndentedRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant icon = index.data(kIconRole);
        if (!icon.isValid()) return;
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        option->icon = style->standardIcon(static_cast<QStyle::StandardPixmap>(icon.toInt()), nullptr, option->widget);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = option->icon.actualSize(option->decorationSize);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + kIndent * index.data(kDepthRole).toInt());
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(kIndent * index.data(kDepthRole).toInt(), 0);
    }
};

void addRow(QListWidget* list, const std::string& path, const std::string& name, int depth, QStyle::StandardPixmap icon)
{
    auto* item = new QListWidgetItem(qs(name), list);
    item->setData(kIconRole, static_cast<int>(icon));
    item->setData(kPathRole, qs(path));
    item->setData(kDepthRole, depth);
    item->setToolTip(qs(path));
}

}  // namespace

void showFolder(QListWidget* list, const std::string& path)
{
    list->clear();
    const std::vector<platform::FolderStep> chain = platform::folderChain(path);
    int depth = 0;
    for (const platform::FolderStep& step : chain) addRow(list, step.path, step.name, depth++, QStyle::SP_DirOpenIcon);
    list->setCurrentRow(list->count() - 1);
    QDir dir(qs(platform::nativePath(path)));
    const auto names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const auto& name : names)
        addRow(list, platform::childPath(path, ss(name)), ss(name), depth, QStyle::SP_DirIcon);
}

QListWidget* makeFolderList(std::string& path, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setItemDelegate(new IndentedRows(list));
    list->setIconSize(QSize(14, 14));
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [&path, list](QListWidgetItem* item) {
        path = ss(item->data(kPathRole).toString());
        showFolder(list, path);
    });
    return list;
}

}  // namespace tk::detail
