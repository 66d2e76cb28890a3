#include "toolkit/widgets.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QStyle>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionTab>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QWindow>

#include "toolkit/internal.h"
#include "toolkit/skin_slider.h"
#include "toolkit/toolkit.h"

#include <cstdio>

namespace tk::detail {

namespace {

// Several controls share pictures; each file is decoded once.
QHash<QString, QPixmap>& pixmapCache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

// `area` empty: the whole picture.
QPixmap readPicture(const QString& path, QSize area = {})
{
    if (auto image = takeDecodedAhead(path, area)) return QPixmap::fromImage(std::move(*image));
    if (!isPng(path)) return QPixmap(path);
    return QPixmap::fromImage(readImage(path, area));
}

}  // namespace

// The skins are PNG files. Named as such, a picture is read by Qt's own PNG
// reader; left to guess, Qt first loads every image format plugin (and the
// SVG and JPEG libraries behind them) to ask each whether it reads PNG.
bool isPng(const QString& path)
{
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

bool pictureCached(const QString& path)
{
    return pixmapCache().contains(path);
}

QImage readImage(const QString& path, QSize area)
{
    if (!isPng(path)) return QImage(path);
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    if (area.isValid()) reader.setClipRect(QRect(QPoint(0, 0), area.boundedTo(reader.size())));
    return reader.read();
}

void clearPixmapCache()
{
    dropDecodedAhead();
    pixmapCache().clear();
}

QPixmap loadPixmap(const std::string& asset)
{
    if (asset.empty()) return {};
    auto& cache = pixmapCache();
    const QString path = QString::fromStdString(assetPath(asset));
    auto it = cache.find(path);
    if (it != cache.end()) return *it;
    QPixmap pixmap = readPicture(path);
    if (pixmap.isNull()) qWarning("missing picture %s", qPrintable(path));
    cache.insert(path, pixmap);
    return pixmap;
}

QPixmap loadPixmapCorner(const std::string& asset, QSize area)
{
    if (asset.empty()) return {};
    const QString path = QString::fromStdString(assetPath(asset));
    // Already decoded whole (a window's outline is cut from its skin): shared.
    if (const auto it = pixmapCache().constFind(path); it != pixmapCache().cend()) return *it;
    // Else not cached: each window has a skin of its own.
    const QPixmap pixmap = readPicture(path, area);
    if (pixmap.isNull()) qWarning("missing picture %s", asset.c_str());
    return pixmap;
}

QIcon windowIcon(const std::string& asset)
{
    // A multi-size icon comes from its file, so that every image is kept.
    const QString path = QString::fromStdString(assetPath(asset));
    return isPng(path) ? QIcon(loadPixmap(asset)) : QIcon(path);
}

QColor toColor(const Rgb& rgb)
{
    return rgb.isSet() ? QColor(rgb.r, rgb.g, rgb.b) : QColor();
}

FormWidget::FormWidget(const WindowSpec& form)
    : pictureAsset_(form.picture), pictureCentred_(form.pictureCentred), draggable_(form.draggable)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    // Painted rather than set in the palette: a palette colour would pass to
    // every control and darken tab strips and buttons with it.
    background_ = toColor(form.background);
}

void FormWidget::paintEvent(QPaintEvent*)
{
    if (!painted_) {
        painted_ = true;
        static const bool traceShown = qEnvironmentVariableIsSet("ZELKO_TRACE_SHOWN");
        // For the start-up benchmark: the wall clock once the first frame, controls and all, is done.
        if (traceShown)
            afterFirstPaint_.insert(afterFirstPaint_.begin(), [] {
                std::fprintf(stderr, "zelko-shown %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            });
        // Queued: the controls paint after the window, in this same frame.
        QTimer::singleShot(0, this, [this] { runAfterFirstPaint(); });
    }
    QPainter p(this);
    if (background_.isValid()) p.fillRect(rect(), background_);
    if (pictureCentred_) {
        if (picture_.isNull()) picture_ = loadPixmap(pictureAsset_);
        p.drawPixmap((width() - picture_.width()) / 2, (height() - picture_.height()) / 2, picture_);
        return;
    }
    // The forms' skins are often drawn larger than their windows: only what
    // the window shows is decoded, again should it grow.
    if (!pictureAsset_.empty() && (width() > pictureArea_.width() || height() > pictureArea_.height())) {
        pictureArea_ = size();
        picture_ = loadPixmapCorner(pictureAsset_, pictureArea_);
    }
    if (!picture_.isNull()) p.drawPixmap(0, 0, picture_);
}

void FormWidget::afterFirstPaint(std::function<void()> f)
{
    if (painted_ && afterFirstPaint_.empty()) {
        QTimer::singleShot(0, this, std::move(f));
        return;
    }
    // A window started minimised or off screen may not paint for a long time.
    if (afterFirstPaint_.empty()) QTimer::singleShot(1000, this, [this] { runAfterFirstPaint(); });
    afterFirstPaint_.push_back(std::move(f));
}

void FormWidget::runAfterFirstPaint()
{
    auto pending = std::move(afterFirstPaint_);
    afterFirstPaint_.clear();
    for (auto& f : pending) f();
}

void FormWidget::closeEvent(QCloseEvent* e)
{
    if (destroying) {
        e->accept();
        return;
    }
    // The window goes through the toolkit's destroy, never Qt's own close.
    e->ignore();
    if (canClose && !canClose()) return;
    if (auto* w = property("tkWindow").value<void*>()) destroyWindow(static_cast<Window*>(w));
}

void FormWidget::moveEvent(QMoveEvent*)
{
    if (moved) moved();
}

void FormWidget::resizeEvent(QResizeEvent*)
{
    if (resized) resized();
}

void FormWidget::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && activated) activated();
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && stateChanged) stateChanged();
}

void FormWidget::mousePressEvent(QMouseEvent* e)
{
    if (draggable_ && e->button() == Qt::LeftButton) {
        // Where a window cannot move itself, the compositor moves it for the user.
        if (!windowsPlaceThemselves() && windowHandle() && windowHandle()->startSystemMove()) {
            e->accept();
            return;
        }
        dragging_ = true;
        dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void FormWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_ && (e->buttons() & Qt::LeftButton)) {
        move(e->globalPosition().toPoint() - dragOffset_);
        e->accept();
        return;
    }
    QWidget::mouseMoveEvent(e);
}

void FormWidget::mouseReleaseEvent(QMouseEvent* e)
{
    dragging_ = false;
    QWidget::mouseReleaseEvent(e);
}

PictureButton::PictureButton(const Images& images, QWidget* parent)
    : QAbstractButton(parent), images_(images), normal_(loadPixmap(images.normal))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

QSize PictureButton::sizeHint() const
{
    return normal_.size();
}

const QPixmap& PictureButton::shown()
{
    const auto pick = [this](QPixmap& pm, const std::string& asset) -> const QPixmap& {
        if (asset.empty()) return normal_;
        if (pm.isNull()) pm = loadPixmap(asset);
        return pm;
    };
    if (isDown()) return pick(pressed_, images_.pressed);
    return hovered_ ? pick(hover_, images_.hover) : normal_;
}

void PictureButton::paintEvent(QPaintEvent*)
{
    const QPixmap& pm = shown();
    QPainter p(this);
    if (!isEnabled()) p.setOpacity(0.5);
    p.drawPixmap((width() - pm.width()) / 2, (height() - pm.height()) / 2, pm);
    if (hasFocus() && keyboardFocus_) {
        // Keyboard users need to see where they are; a mouse user does not.
        p.setPen(QPen(QColor(140, 245, 255, 160), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void PictureButton::enterEvent(QEnterEvent* e)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void PictureButton::focusInEvent(QFocusEvent* e)
{
    keyboardFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
                     e->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(e);
}

void PictureButton::leaveEvent(QEvent* e)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

SkinLabel::SkinLabel(const std::string& picture, QWidget* parent)
    : QLabel(parent), picture_(loadPixmap(picture))
{
}

void SkinLabel::paintEvent(QPaintEvent* e)
{
    if (!picture_.isNull()) {
        QPainter p(this);
        p.drawPixmap(0, 0, picture_);
    }
    QLabel::paintEvent(e);
}

EtchedGroupBox::EtchedGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void EtchedGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics metrics(font());
    // The title's ink starts at the top edge, so that a control placed close
    // under it does not cover its lower part; the line runs through its middle.
    const QRect ink = title().isEmpty() ? QRect() : metrics.tightBoundingRect(title());
    const int baseline = -ink.top();
    const int line = ink.isEmpty() ? 0 : ink.height() / 2;
    const int indent = 8, gap = 2;
    const int titleWidth = title().isEmpty() ? 0 : metrics.horizontalAdvance(title()) + 2 * gap;
    // The frame, shadow then light, open where the title sits.
    const QRect frame(0, line, width() - 2, height() - line - 2);
    const auto etch = [&](const QRect& r, const QColor& colour) {
        p.setPen(colour);
        p.drawLine(r.topLeft(), QPoint(r.left() + indent, r.top()));
        p.drawLine(QPoint(r.left() + indent + titleWidth, r.top()), r.topRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomRight(), r.bottomLeft());
        p.drawLine(r.bottomLeft(), r.topLeft());
    };
    etch(frame, QColor(0, 0, 0, 110));
    etch(frame.translated(1, 1), QColor(255, 255, 255, 90));
    p.setPen(palette().color(QPalette::Normal, QPalette::WindowText));
    p.drawText(QPoint(indent + gap, baseline), title());
}

TabControl::TabControl(const std::vector<std::string>& pages, QWidget* parent)
    : QWidget(parent), bar_(new QTabBar(this))
{
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    for (const auto& name : pages) {
        bar_->addTab(QString::fromStdString(name));
        auto* page = new QWidget(this);
        page->setAccessibleName(QString::fromStdString(name));
        pages_.push_back(page);
    }
    QObject::connect(bar_, &QTabBar::currentChanged, this, [this](int i) { setCurrent(i); });
    setCurrent(0);
}

QWidget* TabControl::page(int index) const
{
    return index >= 0 && index < count() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int TabControl::current() const
{
    return bar_->currentIndex();
}

void TabControl::setCurrent(int index)
{
    if (index < 0 || index >= count()) return;
    if (bar_->currentIndex() != index) bar_->setCurrentIndex(index);
    for (int i = 0; i < count(); ++i) pages_[static_cast<size_t>(i)]->setVisible(i == index);
    bar_->raise();
}

void TabControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int top = bar_->height() - 1;
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    opt.rect = QRect(0, top, width(), height() - top);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
}

void TabControl::resizeEvent(QResizeEvent*)
{
    // The forms place a page's first control right under a strip this high;
    // a taller strip would cover its top rows.
    constexpr int kStripHeight = 21;
    bar_->setGeometry(0, 0, std::min(width(), bar_->sizeHint().width()), std::min(kStripHeight, bar_->sizeHint().height()));
    for (auto* page : pages_) page->setGeometry(0, 0, width(), height());
    bar_->raise();
}

namespace {
constexpr int kGroupTitleLift = 3;

class SuiteStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    // The forms put a group box's first control 12 px down, where a 12 px
    // face's line would still run on; lift the title so its glyphs end above it.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control == CC_Slider && slider && isSkinSlider(widget)) return skinSliderRect(*slider, sub);
        QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control == CC_GroupBox && sub == SC_GroupBoxLabel) rect.translate(0, -kGroupTitleLift);
        return rect;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control == CC_Slider && slider && isSkinSlider(widget))
            drawSkinSlider(painter, *slider);
        else
            QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    // A row with a check box is tall enough for the whole box and a pixel
    // above and below it, so no box loses its top edge to its neighbour or
    // to the list's frame.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (type == CT_ItemViewItem && item && (item->features & QStyleOptionViewItem::HasCheckIndicator))
            size.setHeight(std::max(size.height(), pixelMetric(PM_IndicatorHeight, option, widget) + 4));
        return size;
    }
};
}  // namespace

QStyle* makeSuiteStyle()
{
    return new SuiteStyle;
}

}  // namespace tk::detail
