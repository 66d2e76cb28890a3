// Desktop icons: full-colour art for push buttons and the programs.
#include "assets/art.h"

namespace art {

// ------------------------------------------------------------ desktop icons
// Pictures for the plain push buttons some windows use: full colour, lit from
// the top left, drawn in a 48-unit box and scaled, every part outlined so it
// reads on a light or a dark face. They keep their alpha.



// Fill lit from the top left, a glass sheet over the upper half, then the outline.
void drawGlossy(QPainter& p, const QPainterPath& shape, const Material& m, qreal line)
{
    const QRectF b = shape.boundingRect();
    QLinearGradient lit(b.topLeft(), b.bottomRight());
    lit.setColorAt(0, m.light);
    lit.setColorAt(1, m.dark);
    p.fillPath(shape, lit);
    const QRectF upper(b.left(), b.top(), b.width(), b.height() * 0.5);
    p.fillPath(shape.intersected(rects({upper})),
               vertical(upper, {{0, QColor(255, 255, 255, 120)}, {1, QColor(255, 255, 255, 20)}}));
    p.strokePath(shape, QPen(m.line, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QPainterPath strokeOf(const QPainterPath& centreLine, qreal width, Qt::PenCapStyle cap)
{
    QPainterPathStroker pen;
    pen.setWidth(width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen.createStroke(centreLine).simplified();
}

// A mark drawn from a string in a bold face, centred on c, cap height about h.
QPainterPath letters(const QString& text, const QStringList& families, qreal h, QPointF c)
{
    QFont f = font(families, 100, true);
    QPainterPath path;
    path.addText(0, 0, f, text);
    const qreal k = h / path.boundingRect().height();
    path = QTransform::fromScale(k, k).map(path);
    return path.translated(c - path.boundingRect().center());
}

// A thick tick, its corner at the origin's lower left, in a 19 × 15 box.
QPainterPath tickShape(qreal width)
{
    QPainterPath v;
    v.moveTo(2.5, 8);
    v.lineTo(7.5, 12.5);
    v.lineTo(16.5, 2.5);
    return strokeOf(v, width);
}

// Green tick with a white halo so it stands out over another picture.
void drawTick(QPainter& p, QPointF topLeft, qreal scale)
{
    const QTransform at = QTransform().translate(topLeft.x(), topLeft.y()).scale(scale, scale);
    p.fillPath(at.map(tickShape(9)), QColor(255, 255, 255, 235));
    drawGlossy(p, at.map(tickShape(5)), kLeaf, 1.0);
}

// An arrowhead whose tip is ahead of end along dir.
QPainterPath arrowHead(QPointF end, QPointF dir, qreal length, qreal width)
{
    const qreal n = std::hypot(dir.x(), dir.y());
    const QPointF d = dir / n, side(-d.y(), d.x());
    const QPointF base = end - d * (length * 0.35);
    return polygon({end + d * (length * 0.65), base + side * (width / 2), base - side * (width / 2)});
}

// An arrow along an elliptical arc (Qt angles, degrees), the head at its end.
QPainterPath arcArrow(const QRectF& ellipse, qreal start, qreal sweep, qreal width, qreal head)
{
    QPainterPath arc;
    arc.arcMoveTo(ellipse, start);
    arc.arcTo(ellipse, start, sweep);
    const qreal t = (start + sweep) * std::numbers::pi / 180;
    const qreal rx = ellipse.width() / 2, ry = ellipse.height() / 2;
    const qreal turn = sweep < 0 ? -1 : 1;
    const QPointF dir(-rx * std::sin(t) * turn, -ry * std::cos(t) * turn);
    return strokeOf(arc, width, Qt::FlatCap).united(arrowHead(arc.currentPosition(), dir, head, head * 1.1));
}

// A sheet of paper with a folded corner and a few lines of text.
void drawDocument(QPainter& p, const QRectF& r)
{
    const qreal fold = std::round(r.width() * 0.3);
    const QPainterPath sheet = polygon({r.topLeft(), {r.right() - fold, r.top()},
                                        {r.right(), r.top() + fold}, r.bottomRight(), r.bottomLeft()});
    p.fillPath(sheet.translated(0.8, 1.2), QColor(0, 10, 30, 60));
    drawGlossy(p, sheet, kPaper, 1.0);
    const qreal pad = std::max<qreal>(2.5, r.width() * 0.16);
    const qreal widths[] = {1.0, 0.75, 0.9, 0.6, 0.85, 0.7, 0.95};
    int i = 0;
    for (qreal y = r.top() + fold + 2; y < r.bottom() - pad + 0.5; y += 3.2, ++i) {
        const qreal room = r.width() - 2 * pad;
        p.fillRect(QRectF(r.left() + pad, y, room * widths[i % 7], 1.3), QColor(110, 134, 170));
    }
    const QPainterPath ear = polygon({{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold},
                                      {r.right(), r.top() + fold}});
    p.fillPath(ear, vertical(ear.boundingRect(), {{0, QColor(250, 252, 255)}, {1, QColor(176, 192, 216)}}));
    p.strokePath(ear, QPen(kPaper.line, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}


Bin binShape(const QRectF& r)
{
    const qreal taper = r.width() * 0.1;
    Bin b;
    b.body = polygon({r.topLeft(), r.topRight(), {r.right() - taper, r.bottom()},
                      {r.left() + taper, r.bottom()}});
    b.mouth.addEllipse(QRectF(r.left() - 1.5, r.top() - 3, r.width() + 3, 6));
    return b;
}

void drawBinBack(QPainter& p, const QRectF& r)
{
    const Bin b = binShape(r);
    p.fillPath(b.mouth, vertical(b.mouth.boundingRect(), {{0, QColor(28, 38, 56)}, {1, QColor(70, 86, 112)}}));
}

void drawBinFront(QPainter& p, const QRectF& r, bool lid)
{
    const Bin b = binShape(r);
    p.fillPath(b.body.translated(1, 1.5), QColor(0, 10, 30, 70));
    drawGlossy(p, b.body, kSteel);
    // Ribs: a dark groove with a lit edge, converging like the sides.
    const qreal taper = r.width() * 0.1;
    for (int i = 1; i <= 3; ++i) {
        const qreal u = i / 4.0;
        const QPointF top(r.left() + r.width() * u, r.top() + 4);
        const QPointF bottom(r.left() + taper + (r.width() - 2 * taper) * u, r.bottom() - 3);
        p.setPen(QPen(QColor(60, 78, 108, 200), 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(top, bottom);
        p.setPen(QPen(QColor(255, 255, 255, 150), 0.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(top + QPointF(1.1, 0), bottom + QPointF(1.1, 0));
    }
    p.setPen(Qt::NoPen);
    if (lid) {
        const QRectF rim(r.left() - 2.5, r.top() - 4.5, r.width() + 5, 5);
        const QRectF grip(r.center().x() - 5, rim.top() - 3.5, 10, 5);
        drawGlossy(p, roundedRect(grip, 2).subtracted(roundedRect(grip.adjusted(2.2, 1.8, -2.2, 1), 1)),
                   kSteelShade, 1.0);
        drawGlossy(p, roundedRect(rim, 2), kSteel);
    } else {
        // The rim's near half, over whatever went in.
        QPainterPath lip = strokeOf(b.mouth, 2.2).subtracted(rects({{r.left() - 4, r.top() - 4,
                                                                      r.width() + 8, 4}}));
        drawGlossy(p, lip, kSteelShade, 0.9);
    }
}

// A tick box; the tick, when set, spills a little over the top right as a
// hand-drawn one would.
void drawCheckBox(QPainter& p, const QRectF& r, bool ticked)
{
    p.fillPath(roundedRect(r.translated(0.8, 1.2), 2.5), QColor(0, 10, 30, 60));
    drawGlossy(p, roundedRect(r, 2.5), kPaper, 1.2);
    p.fillPath(roundedRect(r.adjusted(2, 2, -2, -2), 1.5),
               vertical(r, {{0, QColor(190, 206, 230)}, {1, QColor(250, 252, 255)}}));
    if (ticked)
        drawTick(p, r.topLeft() + QPointF(-0.5, -2.5), r.width() / 17.0);
}

// Renders art drawn in the 48-unit box into a size × size picture with a soft
// drop shadow, so the icon lifts off whatever face it lands on.
QImage desktopIcon(int size, const std::function<void(QPainter&)>& art)
{
    QImage layer = canvas({size, size}, Qt::transparent);
    {
        QPainter q(&layer);
        smooth(q);
        q.scale(size / 48.0, size / 48.0);
        art(q);
    }
    QImage out = canvas({size, size}, Qt::transparent);
    QPainter p(&out);
    p.drawImage(QPoint(1, 1), glowOf(layer, QColor(0, 12, 32, 90), 1, 1.0));
    p.drawImage(0, 0, layer);
    return out;
}

}  // namespace art
