#include "toolkit/skin_slider.h"

#include <QLinearGradient>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QVariant>

namespace tk::detail {

namespace {

const char* const kSkinProperty = "zelkoSkinSlider";
constexpr int kGrooveThickness = 8;   // 6 inside a 1-pixel border
constexpr int kHandleLength = 12;     // along the groove
constexpr int kHandleOverhang = 5;    // past each side of the groove
constexpr qreal kRadius = 3;
const QColor kGroove(0x07, 0x11, 0x1f);
const QColor kGrooveEdge(0x34, 0x55, 0x7c);
const QColor kFillLight(0x9a, 0xf6, 0xff);
const QColor kFillDark(0x2b, 0x7f, 0xb8);
const QColor kHandleEdge(0x0d, 0x1a, 0x2c);

bool horizontal(const QStyleOptionSlider& o) { return o.orientation == Qt::Horizontal; }

// A gradient across the groove: top to bottom on a horizontal one, left to right on an upright one.
QLinearGradient across(const QStyleOptionSlider& o, const QRectF& r, std::initializer_list<QGradientStop> stops)
{
    QLinearGradient g = horizontal(o) ? QLinearGradient(r.topLeft(), r.bottomLeft()) : QLinearGradient(r.topLeft(), r.topRight());
    g.setStops(QGradientStops(stops));
    return g;
}

void roundedBox(QPainter* p, const QRect& r, const QBrush& fill, const QColor& edge)
{
    p->setPen(QPen(edge, 1));
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

}  // namespace

void markSkinSlider(QSlider* slider)
{
    slider->setProperty(kSkinProperty, true);
    // The handle lights up under the mouse.
    slider->setAttribute(Qt::WA_Hover);
}

bool isSkinSlider(const QWidget* widget)
{
    return widget && widget->property(kSkinProperty).toBool();
}

QRect skinSliderRect(const QStyleOptionSlider& o, QStyle::SubControl part)
{
    const QRect& r = o.rect;
    const QRect groove = horizontal(o) ? QRect(r.x(), r.y() + (r.height() - kGrooveThickness) / 2, r.width(), kGrooveThickness)
                                       : QRect(r.x() + (r.width() - kGrooveThickness) / 2, r.y(), kGrooveThickness, r.height());
    if (part == QStyle::SC_SliderGroove) return groove;
    if (part != QStyle::SC_SliderHandle) return {};
    // The handle runs inside the groove's border.
    const int travel = (horizontal(o) ? groove.width() : groove.height()) - 2 - kHandleLength;
    const int at = 1 + QStyle::sliderPositionFromValue(o.minimum, o.maximum, o.sliderPosition, travel, o.upsideDown);
    const int across = kGrooveThickness + 2 * kHandleOverhang;
    return horizontal(o) ? QRect(groove.x() + at, groove.y() - kHandleOverhang, kHandleLength, across)
                         : QRect(groove.x() - kHandleOverhang, groove.y() + at, across, kHandleLength);
}

void drawSkinSlider(QPainter* p, const QStyleOptionSlider& o)
{
    const QRect groove = skinSliderRect(o, QStyle::SC_SliderGroove);
    const QRect handle = skinSliderRect(o, QStyle::SC_SliderHandle);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    roundedBox(p, groove, kGroove, kGrooveEdge);
    // Filled up to the handle's middle: on its left on a horizontal groove,
    // below it on an upright one, as the skins show a level.
    QRect filled = groove;
    if (horizontal(o)) filled.setRight(handle.center().x());
    else filled.setTop(handle.center().y());
    roundedBox(p, filled, across(o, filled, {{0, kFillLight}, {1, kFillDark}}), kGrooveEdge);
    const bool hovered = (o.state & QStyle::State_MouseOver) && (o.activeSubControls & QStyle::SC_SliderHandle);
    const QBrush face = hovered ? QBrush(Qt::white)
                                : QBrush(across(o, handle, {{0, Qt::white}, {0.5, QColor(0xc9, 0xd6, 0xe8)},
                                                            {1, QColor(0x7f, 0x97, 0xb8)}}));
    roundedBox(p, handle, face, kHandleEdge);
    p->restore();
}

}  // namespace tk::detail
