// The system's dialog host: message boxes, file dialogs and modal windows on
// Qt's own widgets, each over the window that owns it and modal to it.
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTreeView>

#include "platform/files.h"
#include "toolkit/internal.h"
#include "toolkit/qt_text.h"

namespace tk::detail {

namespace {

// "Text (*.txt)|*.txt|All|*.*" to Qt's "Text (*.txt)" and "All (*.*)"; a
// description that already ends with its patterns keeps them once.
QStringList qtFilters(const std::string& filter)
{
    const QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString tail = QLatin1Char('(') + patterns + QLatin1Char(')');
        out << (parts[i].endsWith(tail) ? parts[i] : parts[i] + QLatin1Char(' ') + tail);
    }
    return out;
}

// A live, shown window of a form: one a dialog may sit over.
bool canOwn(QWidget* w)
{
    if (!w || !w->isVisible() || w->isMinimized()) return false;
    auto* window = static_cast<Window*>(w->property("tkWindow").value<void*>());
    return window && !window->destroyed();
}

// Remembers the form window the user last worked in. Without a window manager
// nothing may be active when a handler asks for a message box.
class OwnerTracker : public QObject {
public:
    explicit OwnerTracker(QObject* parent) : QObject(parent) {}
    QPointer<QWidget> last;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::WindowActivate:
            if (auto* w = qobject_cast<QWidget*>(watched); w && canOwn(w->window())) last = w->window();
            break;
        default:
            break;
        }
        return false;
    }
};

OwnerTracker* tracker()
{
    static QPointer<OwnerTracker> t;
    if (!t && qApp) {
        t = new OwnerTracker(qApp);  // the application owns it
        qApp->installEventFilter(t);
    }
    return t;
}

// The window a message box belongs to: the active one, else the one last used.
QWidget* activeOwner()
{
    if (QWidget* active = QApplication::activeWindow(); canOwn(active)) return active;
    if (OwnerTracker* t = tracker(); t && canOwn(t->last)) return t->last;
    return nullptr;
}

void makeModalTo(QDialog& dialog, QWidget* owner)
{
    dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
}

QString sizeText(qint64 bytes)
{
    if (bytes < 1024) return QStringLiteral("%1 字节").arg(bytes);
    const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = bytes / 1024.0;
    int unit = 0;
    for (; value >= 1024 && unit < 3; ++unit) value /= 1024;
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

// Qt's catalogue leaves a folder's type and a size in bytes in English, and
// dates follow the machine's locale; show them as the programs would.
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == 0) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (files->isDir(source)) return QString();
            return sizeText(files->size(source));
        case 2:
            if (files->isDir(source)) return QStringLiteral("文件夹");
            break;
        case 3:
            return QLocale().toString(files->lastModified(source), QStringLiteral("yyyy/M/d H:mm"));
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Sizes and dates are short; the name takes the rest of the width.
void fitColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

class SystemDialogHost : public DialogHost {
public:
    int messageBox(const std::string& text, int style, const std::string& title) override
    {
        QWidget* owner = activeOwner();
        QMessageBox box(owner);
        makeModalTo(box, owner);
        box.setWindowTitle(qs(title));
        box.setText(qs(text));
        switch (style & 0xF0) {
        case 16: box.setIcon(QMessageBox::Critical); break;
        case 48: box.setIcon(QMessageBox::Warning); break;
        case 64: box.setIcon(QMessageBox::Information); break;
        case 32: box.setIcon(QMessageBox::Question); break;
        default: break;
        }
        QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        if ((style & 0x0F) == 1) box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        box.exec();
        return box.clickedButton() == ok ? IDOK : IDCANCEL;
    }

    bool fileDialog(FileDialogRequest& r) override
    {
        QWidget* owner = r.owner && canOwn(r.owner->impl().widget) ? r.owner->impl().widget.data() : activeOwner();
        const QStringList filters = qtFilters(r.filter);
        QFileDialog dialog(owner, qs(r.title), qs(platform::nativePath(r.initialDirectory)));
        if (!filters.isEmpty()) dialog.setNameFilters(filters);
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dialog.selectNameFilter(filters[r.filterIndex - 1]);
        makeModalTo(dialog, owner);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(r.save       ? QFileDialog::AnyFile
                           : r.multiple ? QFileDialog::ExistingFiles
                                        : QFileDialog::ExistingFile);
        if (!r.defaultExtension.empty()) dialog.setDefaultSuffix(qs(r.defaultExtension));
        dialog.setProxyModel(new ChineseFileColumns(&dialog));  // the dialog owns it
        if (!r.fileName.empty()) dialog.selectFile(qs(r.fileName));
        fitColumns(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        r.fileNames.clear();
        for (const QString& chosen : dialog.selectedFiles()) r.fileNames.push_back(chosen.toStdString());
        r.fileName = r.fileNames.front();
        if (const auto chosen = filters.indexOf(dialog.selectedNameFilter()); chosen >= 0)
            r.filterIndex = int(chosen) + 1;
        return true;
    }

    void runModal(Window& window) override
    {
        if (window.destroyed()) return;
        QEventLoop loop;
        window.impl().goneHooks.push_back([&loop] { loop.quit(); });
        loop.exec();
    }
};

}  // namespace

void trackDialogOwners()
{
    tracker();
}

std::unique_ptr<DialogHost> makeSystemDialogHost()
{
    return std::make_unique<SystemDialogHost>();
}

}  // namespace tk::detail
