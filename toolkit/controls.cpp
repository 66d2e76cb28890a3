/*
 * Turns the control lines of a form into Qt widgets and carries out what programs ask of them
 * afterwards. buildControls() walks the form in order: a maker chosen by kind builds the widget,
 * applyCommon() gives it what all widgets share, and the finished Control is entered by name for
 * later lines and lookups. Timers, menus and file dialogs have no widget and keep their state in
 * Control::Impl. Events run the other way: Qt signals and the ControlEvents filter look up the
 * handler stored in Impl at the moment they fire. The Control methods cast the widget to the types
 * that support a request, and mostly do nothing, or give an empty answer, for other kinds.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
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
#include "platform/text.h"
#include "toolkit/internal.h"
#include "toolkit/item_list.h"
#include "toolkit/qt_text.h"
#include "toolkit/skin_slider.h"

namespace tk {

namespace {

// Forwards the mouse and focus events every control has.
class ControlEvents : public QObject {
public:
    // Qt deletes the filter together with its parent, the control's widget. The Impl is merely
    // pointed to and has to outlive the filter.
    ControlEvents(Control::Impl* c, QObject* parent) : QObject(parent), c_(c) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            // Presses and releases of other buttons reach the widget but no handler.
            if (me->button() != Qt::LeftButton) break;
            // Positions are cut to whole pixels. The keys add up as 1 for Shift, 2 for Control and
            // 4 for Alt, so Shift with Alt gives 5.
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
        // The event goes on to the widget in every case. As a filter runs first, the program's
        // handler is called before the widget acts on the same event.
        return false;
    }

private:
    Control::Impl* c_;
};

constexpr int kBarTextMargin = 3;

// The directory box's folder list.
QListWidget* listOf(const Control::Impl& c) { return qobject_cast<QListWidget*>(c.widget); }
// List boxes and checked list boxes.
detail::ItemListView* itemsOf(const Control::Impl& c) { return dynamic_cast<detail::ItemListView*>(c.widget.data()); }

}  // namespace

namespace detail {

namespace {
// Stays null in a program that has not enabled HTML views; makeHtmlView() then ends the program at
// a form that asks for one.
HtmlViewMaker htmlViewMaker = nullptr;
}

void setHtmlViewMaker(HtmlViewMaker maker)
{
    htmlViewMaker = maker;
}

// Sets only what the form names: an empty family or a height of 0 leaves that part of the widget's
// font as it is. With both missing the function returns early, so bold alone has no effect.
void applyFont(QWidget* w, const Font& font)
{
    if (font.family.empty() && font.pixelHeight <= 0) return;
    QFont f = w->font();
    if (!font.family.empty()) f.setFamily(installedFamily(font.family));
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
    // The flags are built anew for each border, and of the old ones only staying on top is carried
    // over.
    flags |= w->windowFlags() & Qt::WindowStaysOnTopHint;
    // A window that already has its native window keeps it: a video drawn
    // into it by handle must survive the switch to and from full screen.
    if (QWindow* native = w->windowHandle(); native && w->testAttribute(Qt::WA_WState_Created)) {
        // overrideWindowFlags() merely records the flags in the widget, and the native window is
        // told separately. setWindowFlags() could make a new native window and so lose the handle.
        w->overrideWindowFlags(flags);
        native->setFlags(flags);
        return;
    }
    // setWindowFlags() hides a widget that was on screen, so it has to be shown again.
    const bool wasVisible = w->isVisible();
    w->setWindowFlags(flags);
    if (wasVisible) w->show();
}

namespace {

// What a maker needs to build one control's widget.
struct Making {
    const ControlSpec& form;
    Control::Impl* c;
    QWidget* parent;
    const WindowSpec& window;
};

// The handler is looked up at each click, so a program may set or replace it after the widget has
// been built.
void onClicked(Control::Impl* c) { if (c->clicked) c->clicked(); }

QWidget* makeLabel(const Making& m)
{
    auto* label = new detail::SkinLabel(m.form.picture, m.parent);
    // Captions are plain text (often file paths): no rich-text sniffing on every change.
    label->setTextFormat(Qt::PlainText);
    label->setText(qs(m.form.caption));
    Qt::Alignment a = Qt::AlignVCenter;
    // Left is the fallback for whatever is neither centred nor right; all labels are centred from
    // top to bottom.
    a |= m.form.align == Align::Center ? Qt::AlignHCenter : m.form.align == Align::Right ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(a);
    if (m.form.glow.isSet()) {
        auto* glow = new QGraphicsDropShadowEffect(label);
        // With no offset the shadow spreads evenly to all sides and reads as a glow. Its alpha of
        // 153 out of 255 makes it 60 percent opaque.
        glow->setOffset(0, 0);
        glow->setBlurRadius(8);
        QColor colour = detail::toColor(m.form.glow);
        colour.setAlpha(153);
        glow->setColor(colour);
        label->setGraphicsEffect(glow);
    }
    return label;
}

QWidget* makeButton(const Making& m)
{
    auto* b = new QPushButton(qs(m.form.caption), m.parent);
    if (!m.form.picture.empty()) {
        const QPixmap pm = detail::loadPixmap(m.form.picture);
        b->setIcon(QIcon(pm));
        // Without this Qt would fit the picture to the style's usual icon size.
        b->setIconSize(pm.size());
    }
    QObject::connect(b, &QPushButton::clicked, b, [c = m.c] { onClicked(c); });
    return b;
}

QWidget* makePictureButton(const Making& m)
{
    auto* b = new detail::PictureButton(m.form.images, m.parent);
    QObject::connect(b, &QAbstractButton::clicked, b, [c = m.c] { onClicked(c); });
    return b;
}

QWidget* makeCheckBox(const Making& m)
{
    auto* b = new QCheckBox(qs(m.form.caption), m.parent);
    // clicked comes from the user or from click(), not from setChecked(), so a program that sets
    // the mark does not call its own handler.
    QObject::connect(b, &QCheckBox::clicked, b, [c = m.c] { onClicked(c); });
    return b;
}

QWidget* makeEditBox(const Making& m)
{
    auto* e = new QLineEdit(qs(m.form.caption), m.parent);
    // What the user types replaces the bytes the program set.
    QObject::connect(e, &QLineEdit::textEdited, e, [c = m.c](const QString&) { c->rawCaption.reset(); });
    // A box too low for a frame (a coloured bar) keeps its text off its edges, as labels do.
    if (m.form.rect.height < e->sizeHint().height()) {
        e->setFrame(false);
        e->setTextMargins(kBarTextMargin, 0, kBarTextMargin, 0);
    }
    return e;
}

QWidget* makeGroupBox(const Making& m) { return new detail::EtchedGroupBox(qs(m.form.caption), m.parent); }

QWidget* makeTabControl(const Making& m) { return new detail::TabControl(m.form.items, m.parent); }

QWidget* makeList(const Making& m)
{
    // One class serves both kinds of list; the flag tells it whether rows carry ticks. The rows go
    // in before the selection callback is set, so filling the list reports nothing.
    auto* list = new detail::ItemListView(m.form.kind == Kind::CheckedListBox, m.parent);
    for (const auto& text : m.form.items) list->items().append(text);
    list->selected = [c = m.c] { if (c->itemSelected) c->itemSelected(); };
    return list;
}

QWidget* makeSlider(const Making& m)
{
    const ControlSpec& form = m.form;
    auto* s = new QSlider(form.orientation == Orientation::Vertical ? Qt::Vertical : Qt::Horizontal, m.parent);
    // The range has to come before the value: a new QSlider runs from 0 to 99, and a position of
    // 500 would be cut to 99.
    s->setRange(form.minimum, form.maximum);
    if (form.orientation == Orientation::Vertical) {
        // The minimum sits at the top, as on the skins the forms were drawn for.
        s->setInvertedAppearance(true);
        // Keys and wheel are turned round along with the drawing; otherwise moving up would raise
        // the value while the handle went down.
        s->setInvertedControls(true);
    }
    s->setValue(form.position);
    // A tenth of the range, 10 for 0 to 100. A range below ten would give 0 and a page step that
    // moves nothing, hence the floor of 1.
    s->setPageStep(std::max(1, (form.maximum - form.minimum) / 10));
    // On a painted skin the platform's light groove looks pasted on; draw a dark one.
    if (!m.window.picture.empty()) detail::markSkinSlider(s);
    // Connected after the starting value is set, so building the slider reports no change. Later
    // on settingPosition keeps the program's own moves quiet.
    QObject::connect(s, &QSlider::valueChanged, s, [c = m.c](int) {
        if (!c->settingPosition && c->positionChanged) c->positionChanged();
    });
    return s;
}

QWidget* makeProgressBar(const Making& m)
{
    auto* p = new QProgressBar(m.parent);
    p->setRange(m.form.minimum, m.form.maximum);
    p->setValue(m.form.position);
    p->setTextVisible(false);
    return p;
}

// Used for the user's choice and by setDrive(). The drive is stored before the handler runs, so
// drive() already gives the new one inside it.
void chooseDrive(Control::Impl* c, const QString& text)
{
    c->drive = ss(text);
    if (c->driveChanged) c->driveChanged();
}

QWidget* makeDriveBox(const Making& m)
{
    auto* box = new QComboBox(m.parent);
    for (char letter : platform::driveLetters()) box->addItem(qs(platform::lowerAscii(std::string(1, letter)) + ":"));
    // Set directly, without calling the handler. A machine that lists no drives still gets "c:",
    // so drive() does not start out empty.
    m.c->drive = box->count() ? ss(box->itemText(0)) : "c:";
    // Every choice counts, the drive already shown too: choosing it again
    // takes the directory box back to its root.
    QObject::connect(box, &QComboBox::activated, box, [c = m.c, box](int i) { chooseDrive(c, box->itemText(i)); });
    return box;
}

QWidget* makeDirectoryBox(const Making& m)
{
    // The path is set first because both calls below are given it.
    m.c->path = "C:\\";
    QListWidget* list = detail::makeFolderList(m.c->path, m.parent);
    detail::showFolder(list, m.c->path);
    return list;
}

// Timers, menus and file dialogs have no widget.
QWidget* makeTimer(const Making& m)
{
    Control::Impl* c = m.c;
    c->timer = std::make_unique<QTimer>();
    // The timer belongs to the Impl that the connection points to, so the pointer holds for as
    // long as the timer can fire.
    QObject::connect(c->timer.get(), &QTimer::timeout, [c] {
        // The handler runs first, so whatever it reads from a watched descriptor is gone by the
        // time sleepAfterTick() is called.
        if (c->tick) c->tick();
        detail::sleepAfterTick(*c);
    });
    c->interval = m.form.interval;
    // A QTimer started with 0 would fire at each turn of the event loop, whereas in a form 0 means
    // stopped; so it is not started at all.
    if (m.form.interval > 0) c->timer->start(m.form.interval);
    return nullptr;
}

QAction* addMenuItem(Control::Impl* c, const std::string& text, int index)
{
    // A separator has no click handler, but its action is returned like the others, so it takes up
    // a position.
    if (text == "-") return c->menu->addSeparator();
    QAction* a = c->menu->addAction(qs(text));
    // The tick is the program's to set: undo the toggle Qt makes on a click.
    QObject::connect(a, &QAction::triggered, a, [c, a, index](bool checked) {
        // Qt has toggled a checkable item before this runs and passes the new state. For a ticked
        // item that is false, so true is set again before the program's handler looks at it.
        if (a->isCheckable()) a->setChecked(!checked);
        if (c->itemClicked) c->itemClicked(index);
    });
    return a;
}

QWidget* makeMenu(const Making& m)
{
    Control::Impl* c = m.c;
    c->menu = std::make_unique<QMenu>();
    c->menu->setTitle(qs(m.form.caption));
    // The index given to each item is its place in the form, separators included: in "a", "-", "b"
    // the last item reports 2. The list of actions keeps the same numbering.
    for (size_t i = 0; i < m.form.items.size(); ++i) c->actions.push_back(addMenuItem(c, m.form.items[i], static_cast<int>(i)));
    return nullptr;
}

// Nothing is built ahead; open() gathers a request from the form and the control's fields each
// time it is called.
QWidget* makeFileDialog(const Making&) { return nullptr; }

QWidget* makeHtmlView(const Making& m)
{
    if (!htmlViewMaker) qFatal("form %s declares the HTML view %s, but the program did not enable HTML views",
                               m.window.name.c_str(), m.form.name.c_str());
    return htmlViewMaker(*m.c, m.parent);
}

struct Maker {
    Kind kind;
    QWidget* (*make)(const Making&);
};

// A new kind needs a line here, or make() ends the program at the first form that uses it. The two
// kinds of list share a maker, which tells them apart by the kind in the form.
constexpr Maker kMakers[] = {
    {Kind::Label, makeLabel},
    {Kind::Button, makeButton},
    {Kind::PictureButton, makePictureButton},
    {Kind::CheckBox, makeCheckBox},
    {Kind::EditBox, makeEditBox},
    {Kind::GroupBox, makeGroupBox},
    {Kind::TabControl, makeTabControl},
    {Kind::ListBox, makeList},
    {Kind::CheckedListBox, makeList},
    {Kind::Slider, makeSlider},
    {Kind::ProgressBar, makeProgressBar},
    {Kind::DriveBox, makeDriveBox},
    {Kind::DirectoryBox, makeDirectoryBox},
    {Kind::Timer, makeTimer},
    {Kind::Menu, makeMenu},
    {Kind::FileDialog, makeFileDialog},
    {Kind::HtmlView, makeHtmlView},
};

// A null result is no failure: it means that the control has no widget. qFatal() does not return,
// so nothing follows it.
QWidget* make(const Making& m)
{
    for (const Maker& maker : kMakers)
        if (maker.kind == m.form.kind) return maker.make(m);
    qFatal("form %s: control %s is of a kind no maker builds", m.window.name.c_str(), m.form.name.c_str());
}

// Kinds whose text lies on the window itself rather than on a field of
// their own (a check box's mark does, on its square).
bool lettersOnWindow(Kind kind) { return kind == Kind::Label || kind == Kind::CheckBox || kind == Kind::GroupBox; }

void applyColours(QWidget* w, const ControlSpec& form)
{
    if (!form.textColor.isSet() && !form.background.isSet()) return;
    // Starting from the widget's own palette keeps the colours that the form leaves unset.
    QPalette pal = w->palette();
    if (form.textColor.isSet()) {
        const QColor ink = detail::toColor(form.textColor);
        // setColor() without a group sets the disabled colours as well, so the ones meant for
        // disabled widgets have to be set after it.
        pal.setColor(QPalette::WindowText, ink);
        // Disabled, it fades into whatever lies under it.
        QColor faded = ink;
        faded.setAlpha(140);
        pal.setColor(QPalette::Disabled, QPalette::WindowText, faded);
        if (lettersOnWindow(form.kind)) {
            // A locked box still shows plainly whether it is ticked.
            pal.setColor(QPalette::Disabled, QPalette::Text, QColor(104, 108, 116));
        } else {
            // Here the ink goes to all states, so a field's text keeps its full colour when the
            // control is disabled.
            pal.setColor(QPalette::Text, ink);
        }
    }
    if (form.background.isSet()) {
        // Some widgets fill themselves with Window and others, such as lists and edit boxes, with
        // Base, so both are set. A label paints no background at all unless it is filled
        // automatically.
        pal.setColor(QPalette::Window, detail::toColor(form.background));
        pal.setColor(QPalette::Base, detail::toColor(form.background));
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

// What every control's widget takes from its form line, whatever its kind.
void applyCommon(QWidget* w, Control::Impl* c)
{
    const ControlSpec& form = c->form;
    // The name makes the widget findable through Qt, as with findChild().
    w->setObjectName(qs(form.name));
    w->setGeometry(form.rect.left, form.rect.top, form.rect.width, form.rect.height);
    detail::applyFont(w, form.font);
    applyColours(w, form);
    // Labels speak their own text; everything else says what it is for.
    if (!form.accessibleName.empty()) w->setAccessibleName(qs(form.accessibleName));
    if (!form.tooltip.empty()) w->setToolTip(qs(form.tooltip));
    // A label stays out of the focus order even if its form line asks for focus.
    w->setFocusPolicy(form.takesFocus && form.kind != Kind::Label ? Qt::StrongFocus : Qt::NoFocus);
    w->setEnabled(!form.disabled);
    w->installEventFilter(new ControlEvents(c, w));
    // Lists and sliders receive their mouse on an inner viewport.
    if (auto* area = dynamic_cast<QAbstractScrollArea*>(w)) area->viewport()->installEventFilter(new ControlEvents(c, w));
    w->setVisible(form.visible);
    // Set as the last step, so until the widget has its looks and its place the Control methods
    // act as if there were none.
    c->widget = w;
}

// The widget a control sits in: the window, or a control declared before it
// (a tab control's page of the form's choosing).
QWidget* parentOf(const ControlSpec& form, Window::Impl& wimpl)
{
    if (form.parent.empty()) return wimpl.widget;
    // Controls enter byName once they are built, so a parent declared further down is not found
    // and the program ends with a message naming both.
    auto it = wimpl.byName.find(form.parent);
    if (it == wimpl.byName.end()) qFatal("form %s: parent %s of %s is not declared before it",
                                         wimpl.form.name.c_str(), form.parent.c_str(), form.name.c_str());
    QWidget* pw = it->second->impl().widget;
    // On a tab control the child goes onto one page, so that it shows and hides with that page.
    if (auto* tabs = dynamic_cast<detail::TabControl*>(pw)) pw = tabs->page(form.page);
    return pw;
}

}  // namespace

// Builds the controls in the order of the form, which is also the order in which a child can find
// its parent. Each Impl keeps its own copy of the form line, and some setters write to that copy
// later.
void buildControls(Window& window, Window::Impl& wimpl)
{
    for (const ControlSpec& form : wimpl.form.controls) {
        auto impl = std::make_unique<Control::Impl>();
        impl->window = &window;
        impl->form = form;
        impl->visibleIntent = form.visible;
        // The widgets' connections hold this pointer. Handing the unique_ptr over to the Control
        // further down does not move the Impl itself, so the pointer stays good.
        Control::Impl* c = impl.get();
        if (QWidget* w = make({c->form, c, parentOf(form, wimpl), wimpl.form})) applyCommon(w, c);
        auto control = std::make_unique<Control>(std::move(impl));
        // If a name comes twice, the later control takes over the entry while both stay in the
        // list of controls.
        wimpl.byName[form.name] = control.get();
        wimpl.controls.push_back(std::move(control));
    }
}

}  // namespace detail

Control::Control(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, which unique_ptr needs in order to delete it.
Control::~Control() = default;

const std::string& Control::name() const { return d_->form.name; }
Kind Control::kind() const { return d_->form.kind; }
Window& Control::window() const { return *d_->window; }

// With a widget these four give its present place and size, counted from the widget it sits in;
// without one they give what the form declared. The setters below do nothing for a control without
// a widget.
int Control::left() const { return d_->widget ? d_->widget->x() : d_->form.rect.left; }
int Control::top() const { return d_->widget ? d_->widget->y() : d_->form.rect.top; }
int Control::width() const { return d_->widget ? d_->widget->width() : d_->form.rect.width; }
int Control::height() const { return d_->widget ? d_->widget->height() : d_->form.rect.height; }
void Control::setLeft(int v) { if (d_->widget) d_->widget->move(v, d_->widget->y()); }
void Control::setTop(int v) { if (d_->widget) d_->widget->move(d_->widget->x(), v); }
void Control::setWidth(int v) { if (d_->widget) d_->widget->resize(v, d_->widget->height()); }
void Control::setHeight(int v) { if (d_->widget) d_->widget->resize(d_->widget->width(), v); }
// Gives what the program last asked for and not what is on screen. A button on a tab page that is
// not showing still answers true.
bool Control::visible() const { return d_->visibleIntent; }
void Control::setVisible(bool v)
{
    d_->visibleIntent = v;
    if (d_->widget) d_->widget->setVisible(v);
}
// Qt counts a widget as disabled when one of its parents is, so this can be true although
// setDisabled() was not called on the control.
bool Control::disabled() const { return d_->widget ? !d_->widget->isEnabled() : d_->form.disabled; }
void Control::setDisabled(bool v) { if (d_->widget) d_->widget->setEnabled(!v); }

std::string Control::caption() const
{
    // The program gets back the very bytes it set, even where turning them into Qt's text and back
    // would change them. Once the user types in an edit box they are dropped and the widget's text
    // counts.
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
    // What has no text of its own on screen keeps the caption in its form copy. For a file dialog
    // that is the title, which title() and open() read from there.
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(qs(text));
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(qs(text));
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(qs(text));
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(qs(text));
    else d_->form.caption = text;
}

bool Control::checked() const
{
    // Casting a missing widget or one of another type gives null, and the answer is then false.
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
    // valueChanged is sent inside setValue(), so the flag need only be up for these lines. A
    // slider cuts a value to its range, while a progress bar ignores one that lies outside.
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

// The interval that was set and not the state of the QTimer: a timer asleep on its descriptor
// still gives the program its own number.
int Control::interval() const { return d_->interval; }

void Control::setInterval(int ms)
{
    if (!d_->timer) return;
    // Stored before the checks below, so interval() gives the new number even when the timer is
    // stopped or its window is gone.
    d_->interval = ms;
    // Waking is ended before the timer is stopped or started, so an earlier sleep does not carry
    // over into the new setting.
    detail::stopWaking(*d_);
    if (ms <= 0) {
        d_->timer->stop();
        return;
    }
    // Handlers may still run while a window is going away; a timer started now would tick for a
    // destroyed window.
    if (d_->window->destroyed()) return;
    d_->timer->start(ms);
}


// A control matches one of these at most: item list, folder list, tab control or menu. In a menu
// the separators are counted too.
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
    if (auto* v = itemsOf(*d_)) return std::string(v->items().text(index));
    if (auto* l = listOf(*d_)) {
        auto* item = l->item(index);
        return item ? ss(item->text()) : std::string();
    }
    // The texts of a menu are kept in its actions, so a separator reads back as an empty text and
    // not as "-".
    if (d_->menu && index >= 0 && index < count()) return ss(d_->actions[static_cast<size_t>(index)]->text());
    if (auto* t = dynamic_cast<detail::TabControl*>(d_->widget.data())) return ss(t->bar()->tabText(index));
    return {};
}

void Control::addItem(const std::string& text)
{
    // Adding, inserting, removing and clearing work on list boxes alone; folder lists, tab
    // controls and menus ignore the calls.
    if (auto* v = itemsOf(*d_)) v->items().append(text);
}

void Control::insertItem(int index, const std::string& text)
{
    if (auto* v = itemsOf(*d_)) v->items().insert(index, text);
}

void Control::removeItem(int index)
{
    // A single row goes the same way as many, as a list of one.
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
    // A position outside the menu is ignored, as it is when reading.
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
    // The answer for kinds without a selection; folder lists give the same -1 when no row is
    // current.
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
        // Only the first two characters count, and case does not: "D:\Music" is looked up as "D:"
        // and finds the entry "d:".
        const int i = box->findText(qs(drive.substr(0, 2)), Qt::MatchFixedString);
        if (i >= 0) {
            box->setCurrentIndex(i);
            // setCurrentIndex() does not send activated, so the choice is passed on by hand. The
            // handler runs here even though it was the program that chose, and drive() gives the
            // entry's lower-case text.
            detail::chooseDrive(d_.get(), box->itemText(i));
            return;
        }
    }
    // A drive that the box does not list is stored as given; the box keeps showing its old entry
    // and no handler runs.
    d_->drive = drive;
}

std::string Control::path() const { return d_->path; }

void Control::setPath(const std::string& path)
{
    d_->path = path;
    // The path is stored for any kind of control, but only a directory box redraws its folders.
    if (auto* l = listOf(*d_); l && d_->form.kind == Kind::DirectoryBox) detail::showFolder(l, path);
}

std::string Control::fileName() const { return d_->fileName; }
std::vector<std::string> Control::fileNames() const { return d_->fileNames; }
void Control::setFileName(const std::string& name) { d_->fileName = name; }
std::string Control::initialDirectory() const { return d_->initialDirectory; }
void Control::setInitialDirectory(const std::string& dir) { d_->initialDirectory = dir; }
std::string Control::title() const { return d_->form.caption; }
int Control::filterIndex() const { return d_->filterIndex; }
void Control::setFilterIndex(int index) { d_->filterIndex = index; }

// Fills a request, lets the dialog host answer it and copies the result back. The last file name
// and filter go in as the starting choice, so opening the dialog again carries on from there.
bool Control::open()
{
    FileDialogRequest request;
    request.title = d_->form.caption;
    request.filter = d_->form.filter;
    request.defaultExtension = d_->form.defaultExtension;
    request.initialDirectory = d_->initialDirectory;
    request.save = d_->form.saveDialog;
    // Several files make sense for opening only, so a save dialog drops the wish.
    request.multiple = d_->form.multiSelect && !d_->form.saveDialog;
    request.fileName = d_->fileName;
    request.filterIndex = d_->filterIndex;
    request.owner = d_->window;
    // When the host answers false, names and filter stay as they were before the call.
    if (!dialogHost().fileDialog(request)) return false;
    d_->fileName = request.fileName;
    // A host may fill in the single name alone; fileNames() then still gives a list with that one
    // name.
    d_->fileNames = request.fileNames.empty() ? std::vector<std::string>{request.fileName} : request.fileNames;
    d_->filterIndex = request.filterIndex;
    return true;
}

// Each event has room for one handler: setting another replaces it, and an empty function switches
// it off, since the callers check before they call.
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
    // Goes through Qt's own click, so the handler runs as it does for the user, and a disabled
    // button does nothing.
    if (auto* b = qobject_cast<QAbstractButton*>(d_->widget)) b->click();
}

void Control::userSetPosition(int v)
{
    // Leaves settingPosition down, which is the whole difference from setPosition(): the handler
    // runs, provided the value really changes.
    if (auto* s = qobject_cast<QSlider*>(d_->widget)) s->setValue(v);
}

void Control::chooseItem(int index)
{
    // Triggers the action as a real click does, so the handler in addMenuItem() puts the tick back
    // and reports the position.
    if (d_->menu && index >= 0 && index < count()) d_->actions[static_cast<size_t>(index)]->trigger();
    // In a folder list choosing means a double-click, so that signal is sent for the row; a row
    // that does not exist is skipped.
    if (auto* l = listOf(*d_); l && l->item(index)) emit l->itemDoubleClicked(l->item(index));
}

}  // namespace tk
