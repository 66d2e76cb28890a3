#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QWindow>


#include "platform/files.h"
#include "toolkit/internal.h"
#include "toolkit/item_list.h"

namespace tk {

namespace {

// Forwards the mouse and focus events every control has.
class ControlEvents : public QObject {
public:
    ControlEvents(Control::Impl* c, QObject* parent) : QObject(parent), c_(c) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton) break;
            MouseArgs args{static_cast<int>(me->position().x()), static_cast<int>(me->position().y()),
                           (me->modifiers() & Qt::ShiftModifier ? 1 : 0) |
                               (me->modifiers() & Qt::ControlModifier ? 2 : 0) |
                               (me->modifiers() & Qt::AltModifier ? 4 : 0)};
            auto& handler = e->type() == QEvent::MouseButtonPress ? c_->leftDown : c_->leftUp;
            if (handler) handler(args);
            break;
        }
        case QEvent::FocusIn:
            if (c_->gotFocus) c_->gotFocus();
            break;
        default:
            break;
        }
        return false;
    }

private:
    Control::Impl* c_;
};

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string ss(const QString& s)
{
    return s.toStdString();
}

void fillDirectoryList(QListWidget* list, const std::string& path)
{
    list->clear();
    list->addItem(qs(path));
    QDir dir(qs(platform::nativePath(path)));
    const auto entries =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const auto& name : entries) list->addItem(QStringLiteral("  ") + name);
}

const char* const kSkinSliderStyle = R"(
QSlider::groove:horizontal { height: 6px; background: #07111f; border: 1px solid #34557c; border-radius: 3px; }
QSlider::sub-page:horizontal { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #9af6ff, stop:1 #2b7fb8);
                               border: 1px solid #34557c; border-radius: 3px; }
QSlider::handle:horizontal { width: 10px; margin: -6px 0; border-radius: 3px; border: 1px solid #0d1a2c;
                             background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.5 #c9d6e8, stop:1 #7f97b8); }
QSlider::groove:vertical { width: 6px; background: #07111f; border: 1px solid #34557c; border-radius: 3px; }
QSlider::add-page:vertical { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #9af6ff, stop:1 #2b7fb8);
                             border: 1px solid #34557c; border-radius: 3px; }
QSlider::handle:vertical { height: 10px; margin: 0 -6px; border-radius: 3px; border: 1px solid #0d1a2c;
                           background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:0.5 #c9d6e8, stop:1 #7f97b8); }
QSlider::handle:hover { background: #ffffff; }
QSlider:focus { outline: none; }
)";

constexpr int kBarTextMargin = 3;

// The directory box's folder list.
QListWidget* listOf(const Control::Impl& c) { return qobject_cast<QListWidget*>(c.widget); }
// List boxes and checked list boxes.
detail::ItemListView* itemsOf(const Control::Impl& c) { return dynamic_cast<detail::ItemListView*>(c.widget.data()); }

}  // namespace

namespace detail {

namespace {
HtmlViewMaker htmlViewMaker = nullptr;
}

void setHtmlViewMaker(HtmlViewMaker maker)
{
    htmlViewMaker = maker;
}

void applyFont(QWidget* w, const Font& font)
{
    if (font.family.empty() && font.pixelHeight <= 0) return;
    QFont f = w->font();
    if (!font.family.empty()) f.setFamily(qs(font.family));
    if (font.pixelHeight > 0) f.setPixelSize(font.pixelHeight);
    f.setBold(font.bold);
    w->setFont(f);
}

void applyBorder(QWidget* w, BorderStyle b)
{
    Qt::WindowFlags flags = Qt::Window;
    switch (b) {
    case BorderStyle::None:
        flags |= Qt::FramelessWindowHint;
        break;
    case BorderStyle::Normal:
        break;
    case BorderStyle::Framed:
        flags |= Qt::Tool | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint;
        break;
    }
    flags |= w->windowFlags() & Qt::WindowStaysOnTopHint;
    // A window that already has its native window keeps it: a video drawn
    // into it by handle must survive the switch to and from full screen.
    if (QWindow* native = w->windowHandle(); native && w->testAttribute(Qt::WA_WState_Created)) {
        w->overrideWindowFlags(flags);
        native->setFlags(flags);
        return;
    }
    const bool wasVisible = w->isVisible();
    w->setWindowFlags(flags);
    if (wasVisible) w->show();
}

void buildControls(Window& window, Window::Impl& wimpl)
{
    for (const ControlSpec& form : wimpl.form.controls) {
        auto impl = std::make_unique<Control::Impl>();
        impl->window = &window;
        impl->form = form;
        impl->visibleIntent = form.visible;
        Control::Impl* c = impl.get();

        QWidget* parent = wimpl.widget;
        if (!form.parent.empty()) {
            auto it = wimpl.byName.find(form.parent);
            if (it == wimpl.byName.end()) qFatal("form %s: parent %s of %s is not declared before it",
                                                 wimpl.form.name.c_str(), form.parent.c_str(), form.name.c_str());
            QWidget* pw = it->second->impl().widget;
            if (auto* tabs = dynamic_cast<detail::TabControl*>(pw)) pw = tabs->page(form.page);
            parent = pw;
        }

        QWidget* w = nullptr;
        switch (form.kind) {
        case Kind::Label: {
            auto* label = new detail::SkinLabel(form.picture, parent);
            // Captions are plain text (often file paths): no rich-text sniffing on every change.
            label->setTextFormat(Qt::PlainText);
            label->setText(qs(form.caption));
            Qt::Alignment a = Qt::AlignVCenter;
            a |= form.align == Align::Center ? Qt::AlignHCenter : form.align == Align::Right ? Qt::AlignRight : Qt::AlignLeft;
            label->setAlignment(a);
            w = label;
            break;
        }
        case Kind::Button: {
            auto* b = new QPushButton(qs(form.caption), parent);
            if (!form.picture.empty()) {
                const QPixmap pm = detail::loadPixmap(form.picture);
                b->setIcon(QIcon(pm));
                b->setIconSize(pm.size());
            }
            QObject::connect(b, &QPushButton::clicked, b, [c] { if (c->clicked) c->clicked(); });
            w = b;
            break;
        }
        case Kind::PictureButton: {
            auto* b = new detail::PictureButton(form.images, parent);
            QObject::connect(b, &QAbstractButton::clicked, b, [c] { if (c->clicked) c->clicked(); });
            w = b;
            break;
        }
        case Kind::CheckBox: {
            auto* b = new QCheckBox(qs(form.caption), parent);
            QObject::connect(b, &QCheckBox::clicked, b, [c] { if (c->clicked) c->clicked(); });
            w = b;
            break;
        }
        case Kind::EditBox: {
            auto* e = new QLineEdit(qs(form.caption), parent);
            // What the user types replaces the bytes the program set.
            QObject::connect(e, &QLineEdit::textEdited, e, [c](const QString&) { c->rawCaption.reset(); });
            // A box too low for a frame (a coloured bar) keeps its text off its edges, as labels do.
            if (form.rect.height < e->fontMetrics().height()) {
                e->setFrame(false);
                e->setTextMargins(kBarTextMargin, 0, kBarTextMargin, 0);
            }
            w = e;
            break;
        }
        case Kind::GroupBox:
            w = new QGroupBox(qs(form.caption), parent);
            break;
        case Kind::TabControl:
            w = new detail::TabControl(form.items, parent);
            break;
        case Kind::ListBox:
        case Kind::CheckedListBox: {
            auto* list = new detail::ItemListView(form.kind == Kind::CheckedListBox, parent);
            for (const auto& text : form.items) list->items().append(text);
            list->selected = [c] { if (c->itemSelected) c->itemSelected(); };
            w = list;
            break;
        }
        case Kind::Slider: {
            auto* s = new QSlider(form.orientation == Orientation::Vertical ? Qt::Vertical : Qt::Horizontal, parent);
            s->setRange(form.minimum, form.maximum);
            if (form.orientation == Orientation::Vertical) {
                // The minimum sits at the top, as on the skins the forms were drawn for.
                s->setInvertedAppearance(true);
                s->setInvertedControls(true);
            }
            s->setValue(form.position);
            s->setPageStep(std::max(1, (form.maximum - form.minimum) / 10));
            // On a painted skin the platform's light groove looks pasted on; draw a dark one.
            if (!wimpl.form.picture.empty()) s->setStyleSheet(QString::fromLatin1(kSkinSliderStyle));
            QObject::connect(s, &QSlider::valueChanged, s, [c](int) {
                if (!c->settingPosition && c->positionChanged) c->positionChanged();
            });
            w = s;
            break;
        }
        case Kind::ProgressBar: {
            auto* p = new QProgressBar(parent);
            p->setRange(form.minimum, form.maximum);
            p->setValue(form.position);
            p->setTextVisible(false);
            w = p;
            break;
        }
        case Kind::DriveBox: {
            auto* box = new QComboBox(parent);
            for (char letter : platform::driveLetters())
                box->addItem(qs(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))) + ":"));
            c->drive = box->count() ? ss(box->itemText(0)) : "c:";
            QObject::connect(box, &QComboBox::currentTextChanged, box, [c](const QString& text) {
                c->drive = ss(text);
                if (c->driveChanged) c->driveChanged();
            });
            w = box;
            break;
        }
        case Kind::DirectoryBox: {
            auto* list = new QListWidget(parent);
            c->path = "C:\\";
            fillDirectoryList(list, c->path);
            QObject::connect(list, &QListWidget::itemDoubleClicked, list, [c, list](QListWidgetItem* item) {
                std::string name = ss(item->text().trimmed());
                if (list->row(item) == 0) return;
                std::string next = c->path;
                if (!next.empty() && next.back() != '\\') next += '\\';
                c->path = next + name;
                fillDirectoryList(list, c->path);
            });
            w = list;
            break;
        }
        case Kind::Timer: {
            c->timer = std::make_unique<QTimer>();
            QObject::connect(c->timer.get(), &QTimer::timeout, [c] {
                if (c->tick) c->tick();
                detail::sleepAfterTick(*c);
            });
            c->interval = form.interval;
            if (form.interval > 0) c->timer->start(form.interval);
            break;
        }
        case Kind::Menu: {
            c->menu = std::make_unique<QMenu>();
            c->menu->setTitle(qs(form.caption));
            for (size_t i = 0; i < form.items.size(); ++i) {
                QAction* a;
                if (form.items[i] == "-") {
                    a = c->menu->addSeparator();
                } else {
                    a = c->menu->addAction(qs(form.items[i]));
                    const int index = static_cast<int>(i);
                    // The tick is the program's to set: undo the toggle Qt makes on a click.
                    QObject::connect(a, &QAction::triggered, a, [c, a, index](bool checked) {
                        if (a->isCheckable()) a->setChecked(!checked);
                        if (c->itemClicked) c->itemClicked(index);
                    });
                }
                c->actions.push_back(a);
            }
            break;
        }
        case Kind::FileDialog:
            break;
        case Kind::HtmlView:
            if (!htmlViewMaker) qFatal("form %s declares the HTML view %s, but the program did not enable HTML views",
                                       wimpl.form.name.c_str(), form.name.c_str());
            w = htmlViewMaker(*c, parent);
            break;
        }

        if (w) {
            w->setObjectName(qs(form.name));
            w->setGeometry(form.rect.left, form.rect.top, form.rect.width, form.rect.height);
            applyFont(w, form.font);
            if (form.textColor.isSet() || form.background.isSet()) {
                QPalette pal = w->palette();
                if (form.textColor.isSet()) {
                    pal.setColor(QPalette::WindowText, detail::toColor(form.textColor));
                    pal.setColor(QPalette::Text, detail::toColor(form.textColor));
                }
                if (form.background.isSet()) {
                    pal.setColor(QPalette::Window, detail::toColor(form.background));
                    pal.setColor(QPalette::Base, detail::toColor(form.background));
                    w->setAutoFillBackground(true);
                }
                w->setPalette(pal);
            }
            // Labels speak their own text; everything else says what it is for.
            if (!form.accessibleName.empty()) w->setAccessibleName(qs(form.accessibleName));
            if (!form.tooltip.empty()) w->setToolTip(qs(form.tooltip));
            w->setFocusPolicy(form.takesFocus && form.kind != Kind::Label ? Qt::StrongFocus : Qt::NoFocus);
            w->setEnabled(!form.disabled);
            w->installEventFilter(new ControlEvents(c, w));
            // Lists and sliders receive their mouse on an inner viewport.
            if (auto* area = dynamic_cast<QAbstractScrollArea*>(w)) area->viewport()->installEventFilter(new ControlEvents(c, w));
            w->setVisible(form.visible);
            c->widget = w;
        }

        auto control = std::make_unique<Control>(std::move(impl));
        wimpl.byName[form.name] = control.get();
        wimpl.controls.push_back(std::move(control));
    }
}

}  // namespace detail

Control::Control(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
Control::~Control() = default;

const std::string& Control::name() const { return d_->form.name; }
Kind Control::kind() const { return d_->form.kind; }
Window& Control::window() const { return *d_->window; }

int Control::left() const { return d_->widget ? d_->widget->x() : d_->form.rect.left; }
int Control::top() const { return d_->widget ? d_->widget->y() : d_->form.rect.top; }
int Control::width() const { return d_->widget ? d_->widget->width() : d_->form.rect.width; }
int Control::height() const { return d_->widget ? d_->widget->height() : d_->form.rect.height; }
void Control::setLeft(int v) { if (d_->widget) d_->widget->move(v, d_->widget->y()); }
void Control::setTop(int v) { if (d_->widget) d_->widget->move(d_->widget->x(), v); }
void Control::setWidth(int v) { if (d_->widget) d_->widget->resize(v, d_->widget->height()); }
void Control::setHeight(int v) { if (d_->widget) d_->widget->resize(d_->widget->width(), v); }
bool Control::visible() const { return d_->visibleIntent; }
void Control::setVisible(bool v)
{
    d_->visibleIntent = v;
    if (d_->widget) d_->widget->setVisible(v);
}
bool Control::disabled() const { return d_->widget ? !d_->widget->isEnabled() : d_->form.disabled; }
void Control::setDisabled(bool v) { if (d_->widget) d_->widget->setEnabled(!v); }

std::string Control::caption() const
{
    if (d_->rawCaption) return *d_->rawCaption;
    QWidget* w = d_->widget;
    if (auto* l = qobject_cast<QLabel*>(w)) return ss(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return ss(b->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return ss(e->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return ss(g->title());
    return d_->form.caption;
}

void Control::setCaption(const std::string& text)
{
    d_->rawCaption = text;
    QWidget* w = d_->widget;
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(qs(text));
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(qs(text));
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(qs(text));
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(qs(text));
    else d_->form.caption = text;
}

bool Control::checked() const
{
    auto* b = qobject_cast<QAbstractButton*>(d_->widget);
    return b && b->isChecked();
}

void Control::setChecked(bool v)
{
    if (auto* b = qobject_cast<QAbstractButton*>(d_->widget)) b->setChecked(v);
}

int Control::position() const
{
    if (auto* s = qobject_cast<QSlider*>(d_->widget)) return s->value();
    if (auto* p = qobject_cast<QProgressBar*>(d_->widget)) return p->value();
    return 0;
}

void Control::setPosition(int v)
{
    d_->settingPosition = true;
    if (auto* s = qobject_cast<QSlider*>(d_->widget)) s->setValue(v);
    else if (auto* p = qobject_cast<QProgressBar*>(d_->widget)) p->setValue(v);
    d_->settingPosition = false;
}

int Control::minimum() const
{
    if (auto* s = qobject_cast<QSlider*>(d_->widget)) return s->minimum();
    return d_->form.minimum;
}

int Control::maximum() const
{
    if (auto* s = qobject_cast<QSlider*>(d_->widget)) return s->maximum();
    return d_->form.maximum;
}

int Control::interval() const { return d_->interval; }

void Control::setInterval(int ms)
{
    if (!d_->timer) return;
    d_->interval = ms;
    detail::stopWaking(*d_);
    if (ms <= 0) {
        d_->timer->stop();
        return;
    }
    if (d_->window->destroyed()) return;
    d_->timer->start(ms);
}


int Control::count() const
{
    if (auto* v = itemsOf(*d_)) return v->items().count();
    if (auto* l = listOf(*d_)) return l->count();
    if (auto* t = dynamic_cast<detail::TabControl*>(d_->widget.data())) return t->count();
    if (d_->menu) return static_cast<int>(d_->actions.size());
    return 0;
}

std::string Control::itemText(int index) const
{
    if (auto* v = itemsOf(*d_)) return v->items().text(index);
    if (auto* l = listOf(*d_)) {
        auto* item = l->item(index);
        return item ? ss(item->text()) : std::string();
    }
    if (d_->menu && index >= 0 && index < count()) return ss(d_->actions[static_cast<size_t>(index)]->text());
    if (auto* t = dynamic_cast<detail::TabControl*>(d_->widget.data())) return ss(t->bar()->tabText(index));
    return {};
}

void Control::addItem(const std::string& text)
{
    if (auto* v = itemsOf(*d_)) v->items().append(text);
}

void Control::insertItem(int index, const std::string& text)
{
    if (auto* v = itemsOf(*d_)) v->items().insert(index, text);
}

void Control::removeItem(int index)
{
    if (auto* v = itemsOf(*d_)) v->removeRows({index});
}

void Control::removeItems(const std::vector<int>& indices)
{
    if (auto* v = itemsOf(*d_)) v->removeRows(indices);
}

void Control::clear()
{
    if (auto* v = itemsOf(*d_)) v->clearItems();
}

bool Control::itemChecked(int index) const
{
    if (auto* v = itemsOf(*d_)) return v->items().checked(index);
    if (d_->menu && index >= 0 && index < count()) return d_->actions[static_cast<size_t>(index)]->isChecked();
    return false;
}

void Control::setItemChecked(int index, bool v)
{
    if (auto* list = itemsOf(*d_)) {
        list->items().setChecked(index, v);
        return;
    }
    if (d_->menu && index >= 0 && index < count()) {
        // An item shows a tick box only once the program has ticked it.
        QAction* a = d_->actions[static_cast<size_t>(index)];
        a->setCheckable(true);
        a->setChecked(v);
    }
}

int Control::selection() const
{
    if (auto* v = itemsOf(*d_)) return v->currentRow();
    if (auto* l = listOf(*d_)) return l->currentRow();
    if (auto* t = dynamic_cast<detail::TabControl*>(d_->widget.data())) return t->current();
    return -1;
}

void Control::setSelection(int index)
{
    if (auto* v = itemsOf(*d_)) v->setCurrentRow(index);
    else if (auto* l = listOf(*d_)) l->setCurrentRow(index);
    else if (auto* t = dynamic_cast<detail::TabControl*>(d_->widget.data())) t->setCurrent(index);
}

std::string Control::drive() const { return d_->drive; }

void Control::setDrive(const std::string& drive)
{
    if (auto* box = qobject_cast<QComboBox*>(d_->widget)) {
        const int i = box->findText(qs(drive.substr(0, 2)), Qt::MatchFixedString);
        if (i >= 0) {
            box->setCurrentIndex(i);
            return;
        }
    }
    d_->drive = drive;
}

std::string Control::path() const { return d_->path; }

void Control::setPath(const std::string& path)
{
    d_->path = path;
    if (auto* l = listOf(*d_); l && d_->form.kind == Kind::DirectoryBox) fillDirectoryList(l, path);
}

std::string Control::fileName() const { return d_->fileName; }
void Control::setFileName(const std::string& name) { d_->fileName = name; }
std::string Control::initialDirectory() const { return d_->initialDirectory; }
void Control::setInitialDirectory(const std::string& dir) { d_->initialDirectory = dir; }
std::string Control::title() const { return d_->form.caption; }

bool Control::open()
{
    FileDialogRequest request;
    request.title = d_->form.caption;
    request.filter = d_->form.filter;
    request.defaultExtension = d_->form.defaultExtension;
    request.initialDirectory = d_->initialDirectory;
    request.save = d_->form.saveDialog;
    request.fileName = d_->fileName;
    request.owner = d_->window;
    if (!dialogHost().fileDialog(request)) return false;
    d_->fileName = request.fileName;
    return true;
}

void Control::onClicked(std::function<void()> f) { d_->clicked = std::move(f); }
void Control::onLeftButtonDown(std::function<void(const MouseArgs&)> f) { d_->leftDown = std::move(f); }
void Control::onLeftButtonUp(std::function<void(const MouseArgs&)> f) { d_->leftUp = std::move(f); }
void Control::onGotFocus(std::function<void()> f) { d_->gotFocus = std::move(f); }
void Control::onPositionChanged(std::function<void()> f) { d_->positionChanged = std::move(f); }
void Control::onTick(std::function<void()> f) { d_->tick = std::move(f); }
void Control::onDriveChanged(std::function<void()> f) { d_->driveChanged = std::move(f); }
void Control::onItemSelected(std::function<void()> f) { d_->itemSelected = std::move(f); }
void Control::onItemClicked(std::function<void(int)> f) { d_->itemClicked = std::move(f); }

void Control::click()
{
    if (auto* b = qobject_cast<QAbstractButton*>(d_->widget)) b->click();
}

void Control::userSetPosition(int v)
{
    if (auto* s = qobject_cast<QSlider*>(d_->widget)) s->setValue(v);
}

void Control::chooseItem(int index)
{
    if (d_->menu && index >= 0 && index < count()) d_->actions[static_cast<size_t>(index)]->trigger();
}

}  // namespace tk
