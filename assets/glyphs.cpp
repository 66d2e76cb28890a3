// Glyphs: the marks buttons carry, designed on whole pixels.
#include "assets/art.h"

namespace art {

// ------------------------------------------------------------ glyphs
// Each glyph is designed on whole pixels around the origin; place() moves it
// onto the pixel grid so straight edges stay crisp.

QPainterPath place(const QPainterPath& glyph, const QPointF& centre)
{
    const QRectF b = glyph.boundingRect();
    // The shift is rounded, not the final position, so a glyph with whole coordinates keeps them.
    // A 9 by 11 glyph from the origin, wanted at (20, 20), needs (15.5, 14.5) and moves by (16,
    // 15).
    const QPointF want = centre - b.center();
    return glyph.translated(std::round(want.x()), std::round(want.y()));
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // addPolygon leaves the outline open; closing it gives a stroked edge its last side and a
    // proper join.
    path.closeSubpath();
    return path;
}

QPainterPath rects(std::initializer_list<QRectF> parts)
{
    QPainterPath path;
    // Parts may overlap. Under the default odd-even rule the shared area would become a hole;
    // winding keeps it filled, and simplified() then drops the inner edges.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& r : parts)
        path.addRect(r);
    return path.simplified();
}

QPainterPath glyphPlay() { return polygon({{0, 0}, {9, 5.5}, {0, 11}}); }
QPainterPath glyphPause() { return rects({{0, 0, 3, 10}, {6, 0, 3, 10}}); }
QPainterPath glyphStop() { return roundedRect({0, 0, 9, 9}, 1); }
QPainterPath glyphEject() { return polygon({{0, 6}, {5.5, 0}, {11, 6}}).united(rects({{0, 8, 11, 2}})); }
QPainterPath glyphMinimise() { return rects({{0, 0, 8, 2}}); }
QPainterPath glyphTriangleDown() { return polygon({{0, 0}, {9, 0}, {4.5, 5}}); }
QPainterPath glyphTriangleLeft() { return polygon({{5, 0}, {5, 10}, {0, 5}}); }
QPainterPath glyphTriangleRight() { return polygon({{0, 0}, {5, 5}, {0, 10}}); }

QPainterPath glyphClose()
{
    QPainterPath x;
    x.moveTo(0, 0);
    x.lineTo(7, 7);
    x.moveTo(7, 0);
    x.lineTo(0, 7);
    QPainterPathStroker pen;
    pen.setWidth(2.0);
    pen.setCapStyle(Qt::FlatCap);
    return pen.createStroke(x).simplified();
}

// Four corner brackets: "fill the screen".
QPainterPath glyphFullscreen()
{
    // Each bracket is two bars sharing a 2 by 2 corner, which relies on rects() merging overlaps.
    return rects({{0, 0, 5, 2}, {0, 0, 2, 4},
                  {10, 0, 5, 2}, {13, 0, 2, 4},
                  {0, 9, 5, 2}, {0, 7, 2, 4},
                  {10, 9, 5, 2}, {13, 7, 2, 4}});
}

// Two stacked windows, the front one hiding the back one's corner.
QPainterPath glyphRestore()
{
    auto window = [](QRectF r) {
        // The frame is one pixel thick but two at the top, like a title bar: a 9 by 7 window keeps
        // a 7 by 4 opening.
        return rects({r}).subtracted(rects({r.adjusted(1, 2, -1, -1)}));
    };
    const QRectF back(5, 0, 9, 7), front(0, 4, 9, 7);
    // The front's full rectangle is cut from the back before the front's frame is added, otherwise
    // the back's lines would show through the front's opening.
    return window(back).subtracted(rects({front})).united(window(front));
}

QPainterPath glyphSpeaker()
{
    QPainterPath body = rects({{0, 3, 3, 4}}).united(polygon({{2.5, 3}, {6, 0}, {6, 10}, {2.5, 7}}));
    QPainterPath waves;
    // arcMoveTo starts each wave as its own subpath, so no line joins the two. Angles run
    // anticlockwise from three o'clock: -50 to 50 bulges right.
    waves.arcMoveTo(QRectF(4.5, 2.5, 5, 5), -50);
    waves.arcTo(QRectF(4.5, 2.5, 5, 5), -50, 100);
    waves.arcMoveTo(QRectF(3.5, 0.5, 9, 9), -50);
    waves.arcTo(QRectF(3.5, 0.5, 9, 9), -50, 100);
    QPainterPathStroker pen;
    pen.setWidth(1.2);
    pen.setCapStyle(Qt::RoundCap);
    return body.united(pen.createStroke(waves));
}

QPainterPath glyphWrench()
{
    QPainterPath head;
    head.addEllipse(QPointF(0, -3), 3.3, 3.3);
    head = head.subtracted(rects({{-1.2, -7, 2.4, 4.6}}));
    QPainterPath handle = roundedRect({-1.3, -1.5, 2.6, 8.5}, 1.3);
    // The wrench is built upright with its jaw open at the top; the turn points the jaw to the
    // upper right.
    return QTransform().rotate(45).map(head.united(handle));
}

QPainterPath glyphNote()
{
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), 2.7, 1.9);
    // The rotation applies first, about the head's own centre, and the translation then carries it
    // to the stem's foot.
    head = QTransform().translate(-1.6, 7.6).rotate(-25).map(head);
    QPainterPath stem = rects({{0, -1, 1.3, 8.6}});
    QPainterPath flag;
    flag.moveTo(0.6, -1);
    flag.cubicTo(1.0, 1.4, 4.9, 1.6, 3.6, 5.6);
    flag.cubicTo(3.9, 3.3, 2.2, 2.7, 0.6, 2.4);
    flag.closeSubpath();
    return head.united(stem).united(flag);
}


Content shape(QPainterPath (*make)(), QPointF nudge)
{
    return [make, nudge](QPainter& q, const QRectF& box) {
        // The nudge is added before place() rounds, so a fractional one can vanish or become a
        // whole pixel.
        q.fillPath(place(make(), box.center() + nudge), Qt::white);
    };
}

Content words(const QString& text, const QFont& f, QPainterPath (*icon)())
{
    return [text, f, icon](QPainter& q, const QRectF& box) {
        q.setFont(f);
        const qreal textWidth = QFontMetricsF(f).horizontalAdvance(text);
        if (!icon) {
            q.drawText(box, Qt::AlignCenter, text);
            return;
        }
        const QPainterPath glyph = icon();
        const qreal gap = 3, total = glyph.boundingRect().width() + gap + textWidth;
        // Icon, gap and text are centred as one unit: widths 9, 3 and 40 about x = 50 start at 24,
        // with text at 36.
        const qreal left = std::round(box.center().x() - total / 2);
        q.fillPath(place(glyph, {left + glyph.boundingRect().width() / 2, box.center().y()}),
                   Qt::white);
        q.drawText(QRectF(left + glyph.boundingRect().width() + gap, box.top(), textWidth + 2,
                          box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
    };
}

}  // namespace art
