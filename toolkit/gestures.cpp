// What a window does with the right button, a double click, key combinations and dropped files.
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>
#include <QUrl>

#include "toolkit/internal.h"
#include "toolkit/qt_text.h"

namespace tk {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// One per window, owned by its widget; created on first use.
class Gestures : public QObject {
public:
    // The widget is both parent and filtered object, so the filter sees its events first and goes
    // when it goes.
    explicit Gestures(QWidget* w) : QObject(w) { w->installEventFilter(this); }

    static Gestures& of(QWidget* w)
    {
        // The class has no Q_OBJECT, so qobject_cast and findChild cannot pick it out;
        // dynamic_cast can.
        for (QObject* child : w->children())
            if (auto* g = dynamic_cast<Gestures*>(child)) return *g;
        return *new Gestures(w);
    }

    // Owned by its control; the QPointer turns null if that control goes first.
    QPointer<QMenu> menu;
    std::function<void(const std::vector<std::string>&)> dropped;
    std::function<void()> doubleClicked;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonDblClick:
            if (!doubleClicked || static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
            doubleClicked();
            return true;
        case QEvent::ContextMenu:
            if (!menu) return false;
            menu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        case QEvent::DragEnter:
        // Both drag events derive from QDropEvent, so one cast serves. Unless the drag is accepted
        // here, Qt never delivers the Drop.
        case QEvent::DragMove: {
            auto* de = static_cast<QDropEvent*>(e);
            if (!dropped || localFiles(de->mimeData()).empty()) return false;
            de->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            const auto files = localFiles(de->mimeData());
            if (!dropped || files.empty()) return false;
            de->acceptProposedAction();
            dropped(files);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Read from the raw list rather than through QUrl, which would not give a
    // name that is not UTF-8 back whole.
    static std::vector<std::string> localFiles(const QMimeData* mime)
    {
        std::vector<std::string> out;
        if (!mime || !mime->hasFormat(kUriList)) return out;
        // The list's lines end in CRLF, so "a\r\nb\r\n" splits into "a\r", "b\r" and "". Entries
        // that yield no local path are skipped, and an empty result makes the callers refuse the
        // drag.
        for (const QByteArray& line : mime->data(kUriList).split('\n'))
            if (auto path = localFileOfUri(line)) out.push_back(std::move(*path));
        return out;
    }
};

}  // namespace

void Window::setContextMenu(Control& menu)
{
    // A control that has no menu stores null, and right clicks then pass on to the widget.
    if (d_->widget) Gestures::of(d_->widget).menu = menu.impl().menu.get();
}

void Window::onDoubleClicked(std::function<void()> f)
{
    if (d_->widget) Gestures::of(d_->widget).doubleClicked = std::move(f);
}

// Each call adds a shortcut and replaces none. The same keys given twice become ambiguous to Qt,
// and `activated` then fires for neither.
void Window::onKey(const std::string& keys, std::function<void()> f)
{
    if (!d_->widget) return;
    auto* shortcut = new QShortcut(QKeySequence(QString::fromStdString(keys)), d_->widget);
    // Works whichever control of the window has the focus.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, shortcut, [f = std::move(f)] { f(); });
}

void Window::onFilesDropped(std::function<void(const std::vector<std::string>&)> f)
{
    if (!d_->widget) return;
    // Without this Qt sends the widget no drag events, and the filter would have nothing to see.
    d_->widget->setAcceptDrops(true);
    Gestures::of(d_->widget).dropped = std::move(f);
}

}  // namespace tk
