// Surfaces: panels, wells, plates, button faces and lettering.
#include "assets/art.h"

namespace art {

// ------------------------------------------------------------ surfaces

// A domed metal stud with its seat shadow.
void drawRivet(QPainter& p, const QPointF& c, qreal r)
{
    // The ellipses below would otherwise be outlined with the caller's pen. On return the painter
    // is left with no pen and the dome gradient as its brush.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawEllipse(c + QPointF(0.3, 0.6), r + 0.9, r + 0.9);
    p.setBrush(QColor(190, 210, 235, 60));
    p.drawEllipse(c + QPointF(-0.2, -0.3), r + 0.6, r + 0.6);
    // The highlight sits up and left of the centre. The farthest point of the stud is about 1.57 r
    // from it, inside the gradient's 1.7 r, so the edge darkens without quite reaching the last
    // colour.
    QRadialGradient dome(c + QPointF(-r * 0.35, -r * 0.45), r * 1.7);
    dome.setColorAt(0, QColor(255, 255, 255));
    dome.setColorAt(0.22, QColor(214, 224, 236));
    dome.setColorAt(0.62, QColor(120, 136, 158));
    dome.setColorAt(1, QColor(44, 52, 66));
    p.setBrush(dome);
    p.drawEllipse(c, r, r);
}

// A field pressed into the panel: dark lip on top, catch-light below and right.
// r is the field's pixel box including its 1 px lip.
void drawWell(QPainter& p, const QRectF& r, qreal radius, const QBrush& fill)
{
    // The catch-light box reaches one pixel past r on the right and bottom, and the dark lip then
    // covers all but that sliver. Callers need that spare pixel outside the field.
    p.fillPath(roundedRect(r.adjusted(0, 0, 1, 1), radius), QColor(150, 185, 235, 60));
    p.fillPath(roundedRect(r, radius), QColor(2, 5, 11));
    const QPainterPath inner = roundedRect(r.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1));
    p.fillPath(inner, fill);
    // Only the top three rows get the shadow. The gradient stays at its last, transparent stop
    // below them, so filling the whole inner path leaves the rest of the fill unchanged.
    p.fillPath(inner, vertical(QRectF(r.left(), r.top() + 1, r.width(), 3),
                               {{0, QColor(0, 0, 0, 130)}, {1, QColor(0, 0, 0, 0)}}));
}

// A thin engraved line: shadow then light.
void drawGroove(QPainter& p, qreal x0, qreal x1, int y)
{
    // The gradient runs in absolute x, and both lines share it. From 24 to 292 the line is 268
    // long, so each end fades over about 21 pixels.
    QLinearGradient fade(x0, 0, x1, 0);
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(0.08, QColor(0, 0, 0, 120));
    fade.setColorAt(0.92, QColor(0, 0, 0, 120));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(x0, y, x1 - x0, 1), fade);
    // Setting a colour at an existing position replaces that stop. The clear end stops stay, so
    // the light line fades out exactly where the dark one does.
    fade.setColorAt(0.08, QColor(170, 200, 240, 45));
    fade.setColorAt(0.92, QColor(170, 200, 240, 45));
    p.fillRect(QRectF(x0, y + 1, x1 - x0, 1), fade);
}

// The screen glass. Everything is a function of the screen box, so a label
// laid over part of it can repaint the same pixels from the same call.
void paintLcd(QPainter& p, const QRectF& screen, const QRect& area, const Palette& pal)
{
    p.fillRect(area, vertical(screen, {{0, pal.lcdTop}, {0.5, pal.lcdMid}, {1, pal.lcdBottom}}));
    QRadialGradient backlight(QPointF(screen.center().x(), screen.top() + screen.height() * 0.3),
                              screen.width() * 0.62);
    backlight.setColorAt(0, QColor(80, 160, 240, 46));
    backlight.setColorAt(1, QColor(80, 160, 240, 0));
    p.fillRect(area, backlight);
    // Scan lines count from the top of the screen, not of area, so a partial repaint keeps the
    // pattern. With the screen at 40 and area starting at 43, the first row is 3 down, odd, and
    // gets the dark line.
    const int phase = int(screen.top());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if ((y - phase) % 2)
            p.fillRect(QRect(area.left(), y, area.width(), 1), QColor(0, 6, 16, 70));
        else
            p.fillRect(QRect(area.left(), y, area.width(), 1), QColor(120, 190, 255, 8));
    }
    const qreal l = screen.left(), t = screen.top(), w = screen.width(), h = screen.height();
    QPainterPath glare = polygon({{l, t}, {l + w * 0.58, t}, {l + w * 0.30, t + h * 0.62}, {l, t + h * 0.62}});
    // The glare is laid out on the whole screen box and may reach beyond area, so it is clipped.
    // The save and restore pair keeps that clip from affecting later drawing.
    p.save();
    p.setClipRect(area);
    p.fillPath(glare, vertical(QRectF(l, t, w, h * 0.62),
                               {{0, QColor(255, 255, 255, 20)}, {1, QColor(255, 255, 255, 0)}}));
    p.restore();
}


// The whole skin panel: dark rim, bevelled metal frame with rounded corners,
// glossy body, studs in the corners (a corner under the window's own buttons
// goes without). Square corners stay rim-dark because windows are rectangles.
void drawPanel(QPainter& p, const QRect& area, const Palette& pal, int studs)
{
    // The layers nest inward, each covering the middle of the last: one pixel of rim, two of
    // metal, one dark seam, then the body four pixels in. Changing one inset changes the width of
    // its neighbours.
    const QRectF r(area);
    p.fillRect(r, pal.rim);

    const QRectF frame = r.adjusted(1, 1, -1, -1);
    QLinearGradient metal(frame.topLeft(), frame.bottomRight());
    metal.setColorAt(0, pal.frameLight);
    metal.setColorAt(0.5, QColor::fromRgbF((pal.frameLight.redF() + pal.frameDark.redF()) / 2,
                                           (pal.frameLight.greenF() + pal.frameDark.greenF()) / 2,
                                           (pal.frameLight.blueF() + pal.frameDark.blueF()) / 2));
    metal.setColorAt(1, pal.frameDark);
    p.fillPath(roundedRect(frame, 6), metal);
    // Lit outer bevel along the top and left.
    p.fillPath(roundedRect(frame, 6).subtracted(roundedRect(frame.adjusted(1, 1, 0, 0), 5.5)),
               QColor(255, 255, 255, 150));

    p.fillPath(roundedRect(r.adjusted(3, 3, -3, -3), 4), QColor(8, 14, 26));
    const QRectF body = r.adjusted(4, 4, -4, -4);
    const QPainterPath bodyPath = roundedRect(body, 3);
    p.fillPath(bodyPath, vertical(body, {{0, pal.bodyTop}, {0.5, pal.bodyMid}, {1, pal.bodyBottom}}));

    // Gloss: a bright sheet over the upper part with a gently curved edge.
    const qreal gh = std::min<qreal>(body.height() * 0.42, 70);
    // The lower edge leaves the sides at 0.62 gh and sags to about 0.94 gh in the middle, because
    // a quadratic curve only goes halfway to its control point. It therefore stays within the
    // gradient's height. In a 92-pixel panel gh is about 35, giving roughly 22 at the sides and 33
    // in the middle.
    QPainterPath gloss;
    gloss.moveTo(body.left(), body.top());
    gloss.lineTo(body.right(), body.top());
    gloss.lineTo(body.right(), body.top() + gh * 0.62);
    gloss.quadTo(body.center().x(), body.top() + gh * 1.25, body.left(), body.top() + gh * 0.62);
    gloss.closeSubpath();
    // The sheet has square top corners, so it is cut to the body's rounded outline to keep it off
    // the seam and frame.
    p.fillPath(gloss.intersected(bodyPath),
               vertical(QRectF(body.left(), body.top(), body.width(), gh),
                        {{0, QColor(255, 255, 255, 58)}, {1, QColor(255, 255, 255, 10)}}));
    // Inner top catch-light under the frame.
    p.fillRect(QRectF(body.left() + 3, body.top(), body.width() - 6, 1), QColor(200, 220, 255, 70));

    const qreal inset = 4.5;
    const std::pair<Corner, QPointF> corners[] = {
        {TopLeft, body.topLeft() + QPointF(inset, inset)},
        {TopRight, body.topRight() + QPointF(-inset, inset)},
        {BottomLeft, body.bottomLeft() + QPointF(inset, -inset)},
        {BottomRight, body.bottomRight() + QPointF(-inset, -inset)}};
    // The studs argument is a set of Corner bits. BottomLeft | BottomRight gives studs in the two
    // lower corners and leaves the upper ones bare. They go on last so that the gloss does not
    // wash over them.
    for (const auto& [corner, c] : corners)
        if (studs & corner)
            drawRivet(p, c, 2.7);
}

// A raised plate fastened onto the body: dark seat, lit top-left bevel,
// shaded bottom-right bevel, a faint sheen across its upper part.
void drawPlate(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom)
{
    p.fillPath(roundedRect(r.adjusted(-1, -1, 1, 1), radius + 1), QColor(2, 6, 14, 210));
    const QPainterPath plate = roundedRect(r, radius);
    // The bevel comes from overpainting: the light plate first, then a dark copy shifted one pixel
    // down and right, then the inner face. What stays visible is light on the top and left, dark
    // on the bottom and right.
    p.fillPath(plate, top.lighter(150));
    p.fillPath(plate.intersected(roundedRect(r.translated(1, 1), radius)), bottom.darker(150));
    const QRectF in = r.adjusted(1, 1, -1, -1);
    const QPainterPath inner = roundedRect(in, radius - 1);
    p.fillPath(inner, vertical(in, {{0, top}, {1, bottom}}));
    // Fine horizontal brushing, phase-locked to the plate so it never shimmers.
    for (int y = int(in.top()) + 1; y < int(in.bottom()); y += 2)
        p.fillPath(inner.intersected(rects({{in.left(), qreal(y), in.width(), 1}})),
                   QColor(255, 255, 255, 6));
    const qreal sheen = std::min<qreal>(in.height() * 0.35, 60);
    p.fillPath(inner.intersected(rects({{in.left(), in.top(), in.width(), sheen}})),
               vertical(QRectF(in.left(), in.top(), in.width(), sheen),
                        {{0, QColor(255, 255, 255, 40)}, {1, QColor(255, 255, 255, 0)}}));
}

// A bevelled glassy button face; r is its pixel box including the dark edge.
void drawFace(QPainter& p, const QRectF& r, State state, const FaceColours& c, qreal radius)
{
    p.fillPath(roundedRect(r, radius), c.edge);
    const QRectF in = r.adjusted(1, 1, -1, -1);
    const QPainterPath inner = roundedRect(in, std::max<qreal>(0.5, radius - 1));
    // A pressed face has a plain gradient with a shadow under its top edge, so it looks sunk.
    // Returning here skips the glass, lit rims and hover ring, which would make it look raised.
    if (state == State::Pressed) {
        p.fillPath(inner, vertical(in, {{0, c.top}, {1, c.bottom}}));
        p.fillPath(inner, vertical(QRectF(in.left(), in.top(), in.width(), 3),
                                   {{0, QColor(0, 0, 0, 140)}, {1, QColor(0, 0, 0, 0)}}));
        return;
    }
    // The close stops at 0.48 and 0.52 make a nearly hard break across the middle, which reads as
    // a reflection on glass.
    p.fillPath(inner, vertical(in, {{0, c.top.lighter(118)},
                                    {0.48, c.top},
                                    {0.52, c.bottom.lighter(108)},
                                    {1, c.bottom.lighter(135)}}));
    // Glass sheet on the upper half, and a lit rim along the top.
    const QRectF sheet(in.left() + 1, in.top() + 1, in.width() - 2, std::floor(in.height() / 2));
    p.fillPath(roundedRect(sheet, std::max<qreal>(0.5, radius - 1.5)),
               vertical(sheet, {{0, QColor(255, 255, 255, 95)}, {1, QColor(255, 255, 255, 28)}}));
    p.fillRect(QRectF(in.left() + 1, in.top(), in.width() - 2, 1), QColor(255, 255, 255, 120));
    p.fillRect(QRectF(in.left() + 1, in.bottom() - 1, in.width() - 2, 1), QColor(150, 200, 255, 50));
    if (state == State::Hover) {
        const QPainterPath ring = inner.subtracted(roundedRect(in.adjusted(1, 1, -1, -1),
                                                               std::max<qreal>(0.5, radius - 2)));
        p.fillPath(ring, QColor(170, 235, 255, 90));
    }
}

// Chooses the colours and effects that applyInk uses for one state. The glow argument matters only
// for hover; the other two states pass a glow radius of 0, which makes applyInk skip the glow.
InkStyle inkFor(State state, const Palette& pal, const QColor& glow)
{
    switch (state) {
    case State::Hover:
        return {Qt::white, pal.inkHoverBottom, QColor(0, 16, 40, 150), {0, 1}, glow, 3, 2.0,
                QColor(4, 30, 70, 150)};
    case State::Pressed:
        return {pal.inkPressedTop, pal.inkPressedBottom, QColor(0, 0, 0, 110), {0, 1}, {}, 0, 0, {}};
    case State::Normal:
        break;
    }
    return {pal.inkTop, pal.inkBottom, QColor(0, 0, 0, 170), {0, 1}, {}, 0, 0, {}};
}


// Both rectangles are in panel coordinates, while size and hoverSize are the sizes of the finished
// pictures. Radius, trim and the hover overrides are not set here, so a caller that wants them
// changes the returned Button, as closeButton does.
Button button(const QString& role, QRect control, QRect face, QSize size, QSize hoverSize,
              Content normal, Content hover)
{
    Button b;
    b.role = role;
    b.control = control;
    b.face = face;
    b.size = size;
    b.hoverSize = hoverSize;
    b.normal = std::move(normal);
    b.hover = std::move(hover);
    return b;
}

// Writes one picture per state, each with the matching piece of panel behind the face. A failed
// save makes the result false but does not stop the remaining states from being written.
bool writeButton(const QString& dir, const QImage& panel, const Button& b, const Palette& pal)
{
    bool ok = true;
    for (State state : {State::Normal, State::Hover, State::Pressed}) {
        // The picture is centred on the control and may be larger than it. A 26-wide picture on a
        // 23-wide control at x 655 gives (23 - 26) / 2 = -1, so it starts at 654.
        const QSize size = state == State::Hover ? b.hoverSize : b.size;
        // Same rounding as the toolkit: integer halves toward zero.
        const QPoint at = b.control.topLeft() + QPoint((b.control.width() - size.width()) / 2,
                                                       (b.control.height() - size.height()) / 2);
        QImage img = canvas(size, pal.rim);
        QPainter p(&img);
        smooth(p);
        // Drawing the panel at -at puts the pixel at panel position at into the picture's corner.
        // The face moves by the same amount, so it stays lined up with the background. Parts of
        // the picture beyond the panel keep the rim colour.
        p.drawImage(-at, panel);
        const QRectF face(b.face.translated(-at));
        const FaceColours& colours = state == State::Normal  ? pal.face
                                     : state == State::Pressed ? pal.pressed
                                     : b.hoverFace            ? *b.hoverFace
                                                              : pal.hover;
        drawFace(p, face, state, colours, b.radius);
        if (b.trim)
            b.trim(p, face, state);
        // Pressed reuses the normal content, moved one pixel right and down so that the mark sinks
        // with the face.
        const QRectF box = state == State::Pressed ? face.translated(1, 1) : face;
        const Content& content = state == State::Hover ? b.hover : b.normal;
        const QImage ink = inkLayer(size, [&](QPainter& q) { content(q, box); });
        // Trimming three pixels from the top and bottom of the box fits the gradient closer to the
        // mark. Ink outside that span takes the nearest end colour.
        applyInk(p, ink, box.adjusted(0, 3, 0, -3),
                 inkFor(state, pal, b.hoverGlow.isValid() ? b.hoverGlow : pal.glow));
        // The painter must finish before save reads the image, and its destructor would run only
        // at the end of the loop body.
        p.end();
        ok &= save(img, QStringLiteral("%1/%2_%3.png").arg(dir, b.role, stateName(state)));
    }
    return ok;
}

// Every window's close button: a cross that lights red under the pointer.
Button closeButton(QRect control, QRect face)
{
    Button close = button("close", control, face, {26, 19}, {26, 19}, shape(glyphClose),
                          shape(glyphClose));
    // These two overrides apply to hover alone: writeButton reads hoverFace only in that state,
    // and inkFor ignores the glow in the others.
    close.hoverFace = FaceColours{QColor(236, 110, 92), QColor(150, 28, 18), QColor(40, 6, 4)};
    close.hoverGlow = QColor(255, 200, 170, 190);
    return close;
}


// Each run is inked on its own layer so it can have its own gradient, while glow, outline and
// shadow are made from all runs together. Otherwise one run's glow could fall across its
// neighbour's letters.
void drawLettering(QPainter& p, QSize size, QPointF baseline, const std::vector<Run>& runs,
                   const QColor& glow, int glowRadius, const QColor& shadow)
{
    std::vector<QImage> inks;
    std::vector<QRectF> spans;
    QPointF pen = baseline;
    for (const Run& run : runs) {
        const QFontMetricsF m(run.font);
        pen.rx() += run.before;
        const QPointF at = pen;
        inks.push_back(inkLayer(size, [&](QPainter& q) {
            q.setFont(run.font);
            q.drawText(at, run.text);
        }));
        // The gradient span runs from the font's ascent down to the baseline, so anything below
        // the baseline takes the bottom colour. Inks and spans share the index of runs.
        spans.emplace_back(at.x(), at.y() - m.ascent(), m.horizontalAdvance(run.text), m.ascent());
        pen.rx() += m.horizontalAdvance(run.text);
    }
    QImage all = canvas(size, Qt::transparent);
    {
        QPainter q(&all);
        for (const QImage& ink : inks)
            q.drawImage(0, 0, ink);
    }
    if (glow.alpha() > 0)
        p.drawImage(0, 0, glowOf(all, glow, glowRadius, 1.4));
    // The outline has three quarters of the shadow's alpha, in whole numbers: 190 gives 142. It
    // and the offset shadow go down before the coloured letters, which must stay on top.
    if (shadow.alpha() > 0) {
        // A tight dark outline keeps light lettering readable on the gloss.
        p.drawImage(0, 0, glowOf(all, QColor(shadow.red(), shadow.green(), shadow.blue(),
                                             shadow.alpha() * 3 / 4), 1, 4.0));
        p.drawImage(QPoint(1, 1), tinted(all, shadow));
    }
    for (size_t i = 0; i < runs.size(); ++i)
        p.drawImage(0, 0, tinted(inks[i], vertical(spans[i], {{0, runs[i].top}, {1, runs[i].bottom}})));
}

// A grip of three engraved ridges, as on a slide tab.
void drawGrip(QPainter& p, QPointF centre, qreal width)
{
    for (int i = -1; i <= 1; ++i) {
        // Rounding keeps the ridges on whole pixels. Centred on y 80, the dark rows fall at 77, 80
        // and 83, each with a light row directly below.
        const qreal y = std::round(centre.y()) + i * 3;
        const qreal x = std::round(centre.x() - width / 2);
        p.fillRect(QRectF(x, y, width, 1), QColor(0, 0, 0, 110));
        p.fillRect(QRectF(x, y + 1, width, 1), QColor(255, 255, 255, 60));
    }
}

// A glossy disc carrying a white mark; the mark is in absolute coordinates.
void drawBadge(QPainter& p, QPointF c, qreal r, const QPainterPath& mark)
{
    // The discs are drawn with the painter's current pen, so the caller must have turned it off,
    // as smooth does; otherwise each disc gets an outline.
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawEllipse(c + QPointF(0, r * 0.07), r + 0.8, r + 0.8);
    QLinearGradient ring(c - QPointF(r, r), c + QPointF(r, r));
    ring.setColorAt(0, QColor(236, 243, 251));
    ring.setColorAt(1, QColor(80, 98, 124));
    p.setBrush(ring);
    p.drawEllipse(c, r, r);
    const qreal d = r * 0.86;
    // The bright spot lies below the centre. The top of the disc is 1.35 d away, past the
    // gradient's 1.2 d, and so gets the darkest blue, which sets off the glass sheet there.
    QRadialGradient core(c + QPointF(0, d * 0.35), d * 1.2);
    core.setColorAt(0, QColor(92, 178, 255));
    core.setColorAt(0.5, QColor(30, 98, 196));
    core.setColorAt(1, QColor(10, 38, 92));
    p.setBrush(core);
    p.drawEllipse(c, d, d);
    p.fillPath(mark.translated(0, r * 0.05), QColor(0, 20, 60, 150));
    p.fillPath(mark, vertical(mark.boundingRect(), {{0, Qt::white}, {1, QColor(200, 228, 255)}}));
    QPainterPath disc;
    disc.addEllipse(c, d, d);
    QPainterPath sheet;
    sheet.addEllipse(QPointF(c.x(), c.y() - d * 0.45), d * 0.82, d * 0.52);
    const QRectF sb = sheet.boundingRect();
    // The sheet's shoulders reach slightly past the inner disc, so it is cut to fit. It is painted
    // after the mark, so the glass lies over both.
    p.fillPath(sheet.intersected(disc),
               vertical(sb, {{0, QColor(255, 255, 255, 150)}, {1, QColor(255, 255, 255, 12)}}));
}

// The badge with a play mark: the suite's media emblem.
void drawEmblem(QPainter& p, QPointF c, qreal r)
{
    // The triangle reaches further right than left so that its weight looks centred. With r 20, s
    // is 10 and the corners are at x -6.2, -6.2 and 10, averaging only -0.8 from the centre.
    const qreal s = r * 0.5;
    drawBadge(p, c, r, polygon({c + QPointF(-s * 0.62, -s * 0.95), c + QPointF(s * 1.0, 0),
                                c + QPointF(-s * 0.62, s * 0.95)}));
}

}  // namespace art
