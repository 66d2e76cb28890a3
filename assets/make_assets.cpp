// make_assets <outdir>: draws every picture and sound the suite ships.
// Nothing is imported: skins, buttons, icon and chime are made here at build
// time, so the look lives in code that a reviewer can read and change.
//
// Output is deterministic: no clocks, fixed fonts, and the one noise source
// (the cleaner's swish) is a generator with a fixed seed.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// ============================================================ shared kit
// Everything in this section is program-neutral: a skin is a palette plus a
// layout, and each program's section below only says where things go.

struct FaceColours {
    QColor top, bottom, edge;
};

struct Palette {
    QColor rim;                        // outermost outline and square corners
    QColor frameLight, frameDark;      // metal frame, lit from the top left
    QColor bodyTop, bodyMid, bodyBottom;
    QColor wellTop, wellBottom;        // sunken trays and fields
    QColor lcdTop, lcdMid, lcdBottom;  // screen glass
    FaceColours face, hover, pressed;  // buttons
    QColor inkTop, inkBottom;          // glyphs and button text
    QColor inkHoverBottom, inkPressedTop, inkPressedBottom;
    QColor glow;                       // lit glyphs and lettering
    QColor accentTop, accentBottom;    // warm part of the title lettering
};

enum class State { Normal, Hover, Pressed };

const char* stateName(State s)
{
    switch (s) {
    case State::Normal: return "normal";
    case State::Hover: return "hover";
    case State::Pressed: return "pressed";
    }
    return "normal";
}

QImage canvas(QSize size, const QColor& fill)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

void smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
}

// The toolkit and the tray want plain 24-bit pictures; only icons that sit on
// a themed push button keep their alpha.
enum class Depth { Rgb, Argb };

bool save(const QImage& img, const QString& path, Depth depth = Depth::Rgb)
{
    const auto format = depth == Depth::Rgb ? QImage::Format_RGB888 : QImage::Format_ARGB32;
    if (img.convertToFormat(format).save(path, "PNG"))
        return true;
    std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
    return false;
}

QFont font(const QStringList& families, int px, bool bold = false, bool italic = false)
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

const QStringList kLatin{"DejaVu Sans", "WenQuanYi Micro Hei"};
const QStringList kHan{"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "DejaVu Sans"};

QPainterPath roundedRect(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QLinearGradient vertical(const QRectF& r, std::initializer_list<std::pair<qreal, QColor>> stops)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    for (const auto& [at, colour] : stops)
        g.setColorAt(at, colour);
    return g;
}

// ------------------------------------------------------------ ink
// Glyphs and lettering are first drawn as white "ink" on a clear layer of the
// target's size, then shaded: glow, drop shadow, gradient fill. Paths and
// hinted text get the same treatment that way.

struct InkStyle {
    QColor top, bottom;
    QColor shadow;
    QPoint shadowOffset{0, 1};
    QColor glow;
    int glowRadius = 0;
    qreal glowGain = 1.6;
    QColor outline;  // a hairline halo that keeps ink apart from a bright face
};

QImage inkLayer(QSize size, const std::function<void(QPainter&)>& draw)
{
    QImage ink = canvas(size, Qt::transparent);
    QPainter q(&ink);
    smooth(q);
    q.setBrush(Qt::white);
    q.setPen(Qt::white);
    draw(q);
    return ink;
}

QImage tinted(const QImage& ink, const QBrush& brush)
{
    QImage out = ink.copy();
    QPainter q(&out);
    q.setCompositionMode(QPainter::CompositionMode_SourceIn);
    q.fillRect(out.rect(), brush);
    return out;
}

// Three box passes each way: close enough to a Gaussian and cheap.
QImage glowOf(const QImage& ink, const QColor& colour, int radius, qreal gain)
{
    const int w = ink.width(), h = ink.height();
    std::vector<float> a(size_t(w) * h), t(a.size());
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = qAlpha(line[x]) / 255.0f;
    }
    const float norm = 1.0f / float(2 * radius + 1);
    auto pass = [&](bool across) {
        const int lines = across ? h : w, len = across ? w : h;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> float& {
                return across ? a[size_t(l) * w + i] : a[size_t(i) * w + l];
            };
            auto out = [&](int i) -> float& {
                return across ? t[size_t(l) * w + i] : t[size_t(i) * w + l];
            };
            float sum = 0;
            for (int i = 0; i <= std::min(radius, len - 1); ++i)
                sum += at(i);
            for (int i = 0; i < len; ++i) {
                out(i) = sum * norm;
                if (i + radius + 1 < len)
                    sum += at(i + radius + 1);
                if (i - radius >= 0)
                    sum -= at(i - radius);
            }
        }
        std::swap(a, t);
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const float ca = float(colour.alphaF());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float v = std::min(1.0f, a[size_t(y) * w + x] * float(gain)) * ca;
            line[x] = qRgba(int(colour.red() * v + 0.5f), int(colour.green() * v + 0.5f),
                            int(colour.blue() * v + 0.5f), int(255 * v + 0.5f));
        }
    }
    return out;
}

void applyInk(QPainter& p, const QImage& ink, const QRectF& span, const InkStyle& s)
{
    if (s.glow.alpha() > 0 && s.glowRadius > 0)
        p.drawImage(0, 0, glowOf(ink, s.glow, s.glowRadius, s.glowGain));
    if (s.outline.alpha() > 0)
        p.drawImage(0, 0, glowOf(ink, s.outline, 1, 3.0));
    if (s.shadow.alpha() > 0)
        p.drawImage(s.shadowOffset, tinted(ink, s.shadow));
    p.drawImage(0, 0, tinted(ink, vertical(span, {{0, s.top}, {1, s.bottom}})));
}

// ------------------------------------------------------------ glyphs
// Each glyph is designed on whole pixels around the origin; place() moves it
// onto the pixel grid so straight edges stay crisp.

QPainterPath place(const QPainterPath& glyph, const QPointF& centre)
{
    const QRectF b = glyph.boundingRect();
    const QPointF want = centre - b.center();
    return glyph.translated(std::round(want.x()), std::round(want.y()));
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath rects(std::initializer_list<QRectF> parts)
{
    QPainterPath path;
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
    return rects({{0, 0, 5, 2}, {0, 0, 2, 4},
                  {10, 0, 5, 2}, {13, 0, 2, 4},
                  {0, 9, 5, 2}, {0, 7, 2, 4},
                  {10, 9, 5, 2}, {13, 7, 2, 4}});
}

// Two stacked windows, the front one hiding the back one's corner.
QPainterPath glyphRestore()
{
    auto window = [](QRectF r) {
        return rects({r}).subtracted(rects({r.adjusted(1, 2, -1, -1)}));
    };
    const QRectF back(5, 0, 9, 7), front(0, 4, 9, 7);
    return window(back).subtracted(rects({front})).united(window(front));
}

QPainterPath glyphSpeaker()
{
    QPainterPath body = rects({{0, 3, 3, 4}}).united(polygon({{2.5, 3}, {6, 0}, {6, 10}, {2.5, 7}}));
    QPainterPath waves;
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
    return QTransform().rotate(45).map(head.united(handle));
}

QPainterPath glyphNote()
{
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), 2.7, 1.9);
    head = QTransform().translate(-1.6, 7.6).rotate(-25).map(head);
    QPainterPath stem = rects({{0, -1, 1.3, 8.6}});
    QPainterPath flag;
    flag.moveTo(0.6, -1);
    flag.cubicTo(1.0, 1.4, 4.9, 1.6, 3.6, 5.6);
    flag.cubicTo(3.9, 3.3, 2.2, 2.7, 0.6, 2.4);
    flag.closeSubpath();
    return head.united(stem).united(flag);
}

// What a button shows, drawn as ink into a face-sized box.
using Content = std::function<void(QPainter&, const QRectF&)>;

Content shape(QPainterPath (*make)(), QPointF nudge = {})
{
    return [make, nudge](QPainter& q, const QRectF& box) {
        q.fillPath(place(make(), box.center() + nudge), Qt::white);
    };
}

Content words(const QString& text, const QFont& f, QPainterPath (*icon)() = nullptr)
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
        const qreal left = std::round(box.center().x() - total / 2);
        q.fillPath(place(glyph, {left + glyph.boundingRect().width() / 2, box.center().y()}),
                   Qt::white);
        q.drawText(QRectF(left + glyph.boundingRect().width() + gap, box.top(), textWidth + 2,
                          box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
    };
}

// ------------------------------------------------------------ surfaces

// A domed metal stud with its seat shadow.
void drawRivet(QPainter& p, const QPointF& c, qreal r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawEllipse(c + QPointF(0.3, 0.6), r + 0.9, r + 0.9);
    p.setBrush(QColor(190, 210, 235, 60));
    p.drawEllipse(c + QPointF(-0.2, -0.3), r + 0.6, r + 0.6);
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
    p.fillPath(roundedRect(r.adjusted(0, 0, 1, 1), radius), QColor(150, 185, 235, 60));
    p.fillPath(roundedRect(r, radius), QColor(2, 5, 11));
    const QPainterPath inner = roundedRect(r.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1));
    p.fillPath(inner, fill);
    p.fillPath(inner, vertical(QRectF(r.left(), r.top() + 1, r.width(), 3),
                               {{0, QColor(0, 0, 0, 130)}, {1, QColor(0, 0, 0, 0)}}));
}

// A thin engraved line: shadow then light.
void drawGroove(QPainter& p, qreal x0, qreal x1, int y)
{
    QLinearGradient fade(x0, 0, x1, 0);
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(0.08, QColor(0, 0, 0, 120));
    fade.setColorAt(0.92, QColor(0, 0, 0, 120));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(x0, y, x1 - x0, 1), fade);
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
    const int phase = int(screen.top());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if ((y - phase) % 2)
            p.fillRect(QRect(area.left(), y, area.width(), 1), QColor(0, 6, 16, 70));
        else
            p.fillRect(QRect(area.left(), y, area.width(), 1), QColor(120, 190, 255, 8));
    }
    const qreal l = screen.left(), t = screen.top(), w = screen.width(), h = screen.height();
    QPainterPath glare = polygon({{l, t}, {l + w * 0.58, t}, {l + w * 0.30, t + h * 0.62}, {l, t + h * 0.62}});
    p.save();
    p.setClipRect(area);
    p.fillPath(glare, vertical(QRectF(l, t, w, h * 0.62),
                               {{0, QColor(255, 255, 255, 20)}, {1, QColor(255, 255, 255, 0)}}));
    p.restore();
}

enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };

// The whole skin panel: dark rim, bevelled metal frame with rounded corners,
// glossy body, studs in the corners (a corner under the window's own buttons
// goes without). Square corners stay rim-dark because windows are rectangles.
void drawPanel(QPainter& p, const QRect& area, const Palette& pal, int studs = AllCorners)
{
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
    QPainterPath gloss;
    gloss.moveTo(body.left(), body.top());
    gloss.lineTo(body.right(), body.top());
    gloss.lineTo(body.right(), body.top() + gh * 0.62);
    gloss.quadTo(body.center().x(), body.top() + gh * 1.25, body.left(), body.top() + gh * 0.62);
    gloss.closeSubpath();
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
    if (state == State::Pressed) {
        p.fillPath(inner, vertical(in, {{0, c.top}, {1, c.bottom}}));
        p.fillPath(inner, vertical(QRectF(in.left(), in.top(), in.width(), 3),
                                   {{0, QColor(0, 0, 0, 140)}, {1, QColor(0, 0, 0, 0)}}));
        return;
    }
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

// One picture button in its three states. The program centres each image on
// its control and clips it there, so each image carries the skin behind it
// (cut from the finished panel) and its face sits wholly inside the control.
struct Button {
    QString role;
    QRect control;  // where the program puts it, in panel pixels
    QRect face;     // the visible face, in panel pixels
    QSize size;     // normal and pressed images
    QSize hoverSize;
    Content normal, hover;
    qreal radius = 3;
    std::optional<FaceColours> hoverFace;  // e.g. the close button lights red
    QColor hoverGlow;                       // invalid: the palette's glow
    std::function<void(QPainter&, const QRectF&, State)> trim;  // extra relief on the face
};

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

bool writeButton(const QString& dir, const QImage& panel, const Button& b, const Palette& pal)
{
    bool ok = true;
    for (State state : {State::Normal, State::Hover, State::Pressed}) {
        const QSize size = state == State::Hover ? b.hoverSize : b.size;
        // Same rounding as the toolkit: integer halves toward zero.
        const QPoint at = b.control.topLeft() + QPoint((b.control.width() - size.width()) / 2,
                                                       (b.control.height() - size.height()) / 2);
        QImage img = canvas(size, pal.rim);
        QPainter p(&img);
        smooth(p);
        p.drawImage(-at, panel);
        const QRectF face(b.face.translated(-at));
        const FaceColours& colours = state == State::Normal  ? pal.face
                                     : state == State::Pressed ? pal.pressed
                                     : b.hoverFace            ? *b.hoverFace
                                                              : pal.hover;
        drawFace(p, face, state, colours, b.radius);
        if (b.trim)
            b.trim(p, face, state);
        const QRectF box = state == State::Pressed ? face.translated(1, 1) : face;
        const Content& content = state == State::Hover ? b.hover : b.normal;
        const QImage ink = inkLayer(size, [&](QPainter& q) { content(q, box); });
        applyInk(p, ink, box.adjusted(0, 3, 0, -3),
                 inkFor(state, pal, b.hoverGlow.isValid() ? b.hoverGlow : pal.glow));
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
    close.hoverFace = FaceColours{QColor(236, 110, 92), QColor(150, 28, 18), QColor(40, 6, 4)};
    close.hoverGlow = QColor(255, 200, 170, 190);
    return close;
}

// Lettering with a soft halo; each run may have its own fill.
struct Run {
    QString text;
    QFont font;
    QColor top, bottom;
    qreal before = 0;  // extra space ahead of the run
};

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
        const qreal y = std::round(centre.y()) + i * 3;
        const qreal x = std::round(centre.x() - width / 2);
        p.fillRect(QRectF(x, y, width, 1), QColor(0, 0, 0, 110));
        p.fillRect(QRectF(x, y + 1, width, 1), QColor(255, 255, 255, 60));
    }
}

// A glossy disc carrying a white mark; the mark is in absolute coordinates.
void drawBadge(QPainter& p, QPointF c, qreal r, const QPainterPath& mark)
{
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawEllipse(c + QPointF(0, r * 0.07), r + 0.8, r + 0.8);
    QLinearGradient ring(c - QPointF(r, r), c + QPointF(r, r));
    ring.setColorAt(0, QColor(236, 243, 251));
    ring.setColorAt(1, QColor(80, 98, 124));
    p.setBrush(ring);
    p.drawEllipse(c, r, r);
    const qreal d = r * 0.86;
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
    p.fillPath(sheet.intersected(disc),
               vertical(sb, {{0, QColor(255, 255, 255, 150)}, {1, QColor(255, 255, 255, 12)}}));
}

// The badge with a play mark: the suite's media emblem.
void drawEmblem(QPainter& p, QPointF c, qreal r)
{
    const qreal s = r * 0.5;
    drawBadge(p, c, r, polygon({c + QPointF(-s * 0.62, -s * 0.95), c + QPointF(s * 1.0, 0),
                                c + QPointF(-s * 0.62, s * 0.95)}));
}

// ------------------------------------------------------------ sound

// samples are interleaved when there is more than one channel.
bool writeWave(const QString& path, const std::vector<int16_t>& samples, int rate, int channels = 1)
{
    QByteArray out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.append("RIFF", 4);
    u32(36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    u32(16);
    u16(1);  // PCM
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out.append("data", 4);
    u32(dataBytes);
    for (int16_t s : samples)
        u16(uint16_t(s));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size()) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

struct Bell {
    double freq, start, gain, decay;
};

// Soft FM bells: a bright strike that mellows into a near-sine, each with a
// smooth attack and exponential decay.
std::vector<double> ring(const std::vector<Bell>& bells, int rate, int count)
{
    constexpr double tau = 2 * std::numbers::pi;
    std::vector<double> mix(size_t(count), 0.0);
    for (const Bell& b : bells) {
        const int first = int(std::lround(b.start * rate));
        for (int i = first; i < count; ++i) {
            const double t = double(i - first) / rate;
            const double attack = t < 0.01 ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / 0.01) : 1.0;
            const double env = attack * std::exp(-t / b.decay);
            const double index = 1.4 * std::exp(-t / 0.22) + 0.25;
            const double tone = std::sin(tau * b.freq * t + index * std::sin(tau * 2 * b.freq * t));
            // A slightly detuned twin gives the ring a slow shimmer.
            const double twin = std::sin(tau * (b.freq + 0.9) * t);
            mix[size_t(i)] += b.gain * env * (0.8 * tone + 0.2 * twin);
        }
    }
    return mix;
}

// A raised-cosine tail that ends on exact silence, so the sound never clicks off.
void fadeOut(std::vector<double>& mix, int fade)
{
    const int count = int(mix.size());
    for (int i = count - fade; i < count; ++i) {
        const double u = double(i - (count - fade)) / (fade - 1);
        mix[size_t(i)] *= 0.5 + 0.5 * std::cos(std::numbers::pi * u);
    }
}

// Scales so the loudest sample sits at peak (a fraction of full scale).
std::vector<int16_t> toPcm(const std::vector<double>& mix, double peak)
{
    double top = 0;
    for (double v : mix)
        top = std::max(top, std::abs(v));
    const double scale = top > 0 ? peak * 32767.0 / top : 0;
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::lround(mix[i] * scale));
    return out;
}

std::vector<int16_t> chime(const std::vector<Bell>& bells, int rate, int count, double peak)
{
    std::vector<double> mix = ring(bells, rate, count);
    fadeOut(mix, rate * 6 / 10);
    return toPcm(mix, peak);
}

// ------------------------------------------------------------ desktop icons
// Pictures for the plain push buttons some windows use: full colour, lit from
// the top left, drawn in a 48-unit box and scaled, every part outlined so it
// reads on a light or a dark face. They keep their alpha.

struct Material {
    QColor light, dark, line;
};

const Material kSteel{QColor(236, 242, 250), QColor(112, 130, 158), QColor(34, 46, 68)};
const Material kSteelShade{QColor(170, 184, 206), QColor(70, 86, 112), QColor(34, 46, 68)};
const Material kGunmetal{QColor(112, 128, 152), QColor(26, 34, 50), QColor(10, 14, 24)};
const Material kPaper{QColor(255, 255, 255), QColor(206, 220, 238), QColor(56, 72, 100)};
const Material kLeaf{QColor(150, 236, 96), QColor(30, 140, 30), QColor(8, 62, 14)};
const Material kAmber{QColor(255, 214, 110), QColor(226, 110, 10), QColor(104, 44, 0)};
const Material kWood{QColor(236, 168, 96), QColor(140, 70, 24), QColor(66, 30, 8)};
const Material kSignal{QColor(255, 120, 104), QColor(170, 8, 12), QColor(84, 0, 4)};

// Fill lit from the top left, a glass sheet over the upper half, then the outline.
void drawGlossy(QPainter& p, const QPainterPath& shape, const Material& m, qreal line = 1.2)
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

QPainterPath strokeOf(const QPainterPath& centreLine, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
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
void drawTick(QPainter& p, QPointF topLeft, qreal scale = 1)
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

// A ribbed metal bin, seen from the front; with no lid its mouth is open.
struct Bin {
    QPainterPath body, mouth;
};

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

// ============================================================ Zelvora

const Palette kZelvora{
    QColor(5, 8, 14),
    QColor(222, 232, 244), QColor(92, 112, 140),
    QColor(44, 76, 122), QColor(22, 44, 80), QColor(10, 22, 44),
    QColor(6, 13, 27), QColor(13, 28, 52),
    QColor(16, 56, 92), QColor(10, 40, 72), QColor(5, 22, 44),
    {QColor(70, 108, 160), QColor(22, 48, 88), QColor(3, 8, 18)},
    {QColor(120, 182, 245), QColor(38, 98, 178), QColor(12, 40, 82)},
    {QColor(14, 32, 62), QColor(34, 64, 108), QColor(2, 6, 14)},
    QColor(255, 255, 255), QColor(184, 204, 232),
    QColor(214, 250, 255), QColor(176, 194, 220), QColor(126, 148, 182),
    QColor(140, 245, 255, 235),
    QColor(255, 226, 140), QColor(255, 140, 30),
};

// Main window layout, panel pixels (the window's client area).
const QRect kPanel(0, 0, 422, 120);
const QRect kLengthLabel(244, 4, 90, 16);
const QRect kTimeLabel(39, 26, 135, 24);
const QRect kStatusLabel(246, 66, 150, 22);
const QRect kSpeedLabel(299, 98, 91, 18);
const QRect kScreen(29, 22, 163, 70);       // the screen well, lip included
const QRect kVolumeWell(197, 22, 39, 70);   // behind the vertical volume slider
const QRect kBank(240, 22, 161, 70);        // the transport tray

QRectF screenGlass() { return QRectF(kScreen).adjusted(1, 1, -1, -1); }

QImage zelvoraPanel(const Palette& pal)
{
    QImage img = canvas(kPanel.size(), pal.rim);
    QPainter p(&img);
    smooth(p);
    drawPanel(p, kPanel, pal);

    // Title lettering first, so the wells below trim its halo cleanly.
    const QFont latin = font(kLatin, 18, true, true);
    drawLettering(p, img.size(), {21, 18},
                  {{"Zelvora", latin, QColor(255, 255, 255), QColor(196, 220, 250)},
                   {"XP", latin, pal.accentTop, pal.accentBottom},
                   {QString::fromUtf8("版"), font(kHan, 17, true), QColor(255, 255, 255),
                    QColor(196, 220, 250), 3}},
                  QColor(90, 190, 255, 230), 3, QColor(0, 10, 30, 190));

    // Time field at the top.
    drawWell(p, kLengthLabel, 2, vertical(kLengthLabel, {{0, pal.wellTop}, {1, pal.wellBottom}}));

    // Screen.
    drawWell(p, kScreen, 4, Qt::black);
    const QRectF glass = screenGlass();
    p.save();
    p.setClipPath(roundedRect(glass, 3));
    paintLcd(p, glass, glass.toAlignedRect(), pal);
    p.restore();
    p.fillPath(roundedRect(glass, 3), vertical(QRectF(glass.left(), glass.top(), glass.width(), 3),
                                              {{0, QColor(0, 0, 0, 140)}, {1, QColor(0, 0, 0, 0)}}));

    // Volume slot with a scale on both sides.
    drawWell(p, kVolumeWell, 3, vertical(kVolumeWell, {{0, pal.wellTop}, {1, pal.wellBottom}}));
    for (int i = 0; i <= 10; ++i) {
        const int y = 34 + i * 5;
        const int len = i % 5 == 0 ? 3 : 2;
        const QColor tick = i % 5 == 0 ? QColor(140, 200, 255, 150) : QColor(140, 200, 255, 80);
        p.fillRect(QRect(kVolumeWell.left() + 2, y, len, 1), tick);
        p.fillRect(QRect(kVolumeWell.right() - 1 - len, y, len, 1), tick);
    }

    // Transport tray and the status field inside it.
    drawWell(p, kBank, 4, vertical(kBank, {{0, QColor(12, 26, 50)}, {1, QColor(18, 38, 70)}}));
    drawWell(p, kStatusLabel, 2, vertical(kStatusLabel, {{0, pal.wellTop}, {1, pal.wellBottom}}));

    // Bottom strip.
    drawGroove(p, 20, 402, 93);
    drawWell(p, kSpeedLabel, 2, vertical(kSpeedLabel, {{0, pal.wellTop}, {1, pal.wellBottom}}));
    return img;
}

std::vector<Button> zelvoraButtons()
{
    const QFont han = font(kHan, 12);
    const QFont hanSmall = font(kHan, 11);
    const QFont latin = font(kLatin, 11, true);
    const QSize wide(50, 25), strip(90, 19), tab(19, 73), tabLit(18, 73);

    // Transport faces: 2 px clear of each neighbour whichever row is drawn last.
    auto transport = [&](const char* role, QRect control, Content normal, Content hover) {
        return button(role, control, control.adjusted(1, 2, -1, -2), wide, wide,
                      std::move(normal), std::move(hover));
    };
    auto tabTrim = [](QPainter& p, const QRectF& face, State state) {
        const QPointF shift = state == State::Pressed ? QPointF(1, 1) : QPointF();
        const qreal visibleCentre = std::clamp<qreal>(face.center().x(), 8, 413);
        drawGrip(p, QPointF(visibleCentre, face.top() + 11) + shift, 7);
        drawGrip(p, QPointF(visibleCentre, face.bottom() - 13) + shift, 7);
    };
    // Tab glyphs sit in the part of the face the window shows.
    const QPointF leftTabNudge(2, 0), rightTabNudge(-2, 0);

    std::vector<Button> b;
    b.push_back(transport("open", {244, 27, 48, 21}, shape(glyphEject), shape(glyphEject)));
    b.push_back(transport("fullscreen", {292, 27, 50, 21}, shape(glyphFullscreen),
                          words(QString::fromUtf8("全屏"), han)));
    b.push_back(transport("restore", {342, 27, 50, 21}, shape(glyphRestore),
                          words(QString::fromUtf8("恢复"), han)));
    b.push_back(transport("play", {244, 46, 48, 21}, shape(glyphPlay, {1, 0}), shape(glyphPlay, {1, 0})));
    b.push_back(transport("pause", {292, 46, 50, 21}, shape(glyphPause), shape(glyphPause)));
    b.push_back(transport("stop", {342, 46, 49, 21}, shape(glyphStop), shape(glyphStop)));

    b.push_back(button("netplay", {34, 98, 90, 18}, {35, 99, 88, 17}, strip, strip,
                       shape(glyphTriangleDown), words("Net Play", latin)));
    b.push_back(button("sysvolume", {168, 99, 90, 17}, {169, 99, 88, 17}, strip, strip,
                       words(QString::fromUtf8("系统音量控制"), hanSmall, glyphSpeaker),
                       words(QString::fromUtf8("系统音量控制"), hanSmall, glyphSpeaker)));

    b.push_back(button("minimise", {347, 2, 23, 18}, {348, 4, 21, 15}, {23, 19}, {23, 19},
                       shape(glyphMinimise, {0, 3}), shape(glyphMinimise, {0, 3})));
    b.push_back(closeButton({390, 3, 20, 16}, {391, 4, 18, 15}));

    Button cleaner = button("cleaner", {-2, 23, 19, 74}, {-2, 25, 17, 70}, tab, tabLit,
                            shape(glyphTriangleLeft, leftTabNudge), shape(glyphWrench, leftTabNudge));
    cleaner.radius = 4;
    cleaner.trim = tabTrim;
    b.push_back(cleaner);
    Button mp3 = button("mp3", {404, 23, 17, 74}, {407, 25, 17, 70}, tab, tabLit,
                        shape(glyphTriangleRight, rightTabNudge), shape(glyphNote, rightTabNudge));
    mp3.radius = 4;
    mp3.trim = tabTrim;
    b.push_back(mp3);
    return b;
}

QImage zelvoraVideoBackdrop(const Palette& pal)
{
    const QSize size(327, 249);
    QImage img = canvas(size, pal.rim);
    QPainter p(&img);
    smooth(p);
    QRadialGradient dusk(QPointF(163.5, 112), 230);
    dusk.setColorAt(0, QColor(22, 38, 62));
    dusk.setColorAt(0.6, QColor(8, 14, 26));
    dusk.setColorAt(1, QColor(3, 5, 10));
    p.fillRect(img.rect(), dusk);

    const QFont logo = font(kLatin, 34, true, true);
    const QString name = "Zelvora";
    const qreal width = QFontMetricsF(logo).horizontalAdvance(name);
    const QPointF baseline(std::round((size.width() - width) / 2), 136);
    drawLettering(p, size, baseline, {{name, logo, QColor(58, 88, 130), QColor(30, 50, 82)}},
                  QColor(50, 120, 220, 70), 6, QColor(0, 0, 0, 120));

    // A faint mirror image below: the glass-floor reflection of the period.
    QImage mirror = canvas(size, Qt::transparent);
    {
        QPainter q(&mirror);
        smooth(q);
        drawLettering(q, size, baseline, {{name, logo, QColor(58, 88, 130), QColor(30, 50, 82)}},
                      QColor(0, 0, 0, 0), 0, QColor(0, 0, 0, 0));
    }
    mirror = mirror.mirrored(false, true);
    {
        QPainter q(&mirror);
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        const qreal top = size.height() - baseline.y() + 2;
        q.fillRect(mirror.rect(), vertical(QRectF(0, top, 1, 22),
                                           {{0, QColor(0, 0, 0, 70)}, {1, QColor(0, 0, 0, 0)}}));
    }
    p.drawImage(QPoint(0, 2 * int(baseline.y()) - size.height() + 4), mirror);
    QLinearGradient line(baseline.x() - 10, 0, baseline.x() + width + 10, 0);
    line.setColorAt(0, QColor(90, 160, 255, 0));
    line.setColorAt(0.5, QColor(90, 160, 255, 70));
    line.setColorAt(1, QColor(90, 160, 255, 0));
    p.fillRect(QRectF(baseline.x() - 10, baseline.y() + 5, width + 20, 1), line);
    return img;
}

QImage zelvoraPlaylist(const Palette& pal)
{
    QImage img = canvas({686, 249}, Qt::white);
    QPainter p(&img);
    smooth(p);
    const QRect panel(0, 0, 449, 249);
    drawPanel(p, panel, pal);
    const QRect strip(16, 7, 417, 22);
    drawWell(p, strip, 3, vertical(strip, {{0, QColor(10, 22, 44)}, {1, QColor(20, 42, 76)}}));
    const QImage note = inkLayer(img.size(), [](QPainter& q) {
        q.fillPath(place(glyphNote(), {30, 18}), Qt::white);
    });
    applyInk(p, note, QRectF(24, 12, 12, 12), {Qt::white, QColor(170, 200, 240),
                                                QColor(0, 0, 0, 150), {0, 1}, pal.glow, 2, 1.2, {}});
    drawLettering(p, img.size(), {42, 23},
                  {{QString::fromUtf8("播放列表"), font(kHan, 14, true), QColor(255, 255, 255),
                    QColor(170, 200, 240)}},
                  QColor(70, 160, 255, 170), 3, QColor(0, 0, 0, 150));
    drawWell(p, QRect(16, 35, 417, 199), 4,
             vertical(QRectF(16, 35, 417, 199), {{0, pal.wellTop}, {1, pal.wellBottom}}));
    return img;
}

QImage zelvoraIcon()
{
    QImage img = canvas({32, 32}, QColor(12, 20, 34));
    QPainter p(&img);
    smooth(p);
    p.fillRect(img.rect(), vertical(QRectF(0, 0, 32, 32), {{0, QColor(30, 46, 72)}, {1, QColor(8, 14, 26)}}));
    drawEmblem(p, {16, 16}, 13.6);
    return img;
}

bool makeZelvora(const QString& root)
{
    const QString dir = root + "/zelvora";
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "make_assets: cannot create %s\n", qPrintable(dir));
        return false;
    }
    const Palette& pal = kZelvora;
    const QImage panel = zelvoraPanel(pal);
    bool ok = true;

    QImage skin = canvas({686, 249}, Qt::white);
    {
        QPainter p(&skin);
        p.drawImage(0, 0, panel);
    }
    ok &= save(skin, dir + "/main_skin.png");

    for (const Button& b : zelvoraButtons())
        ok &= writeButton(dir, panel, b, pal);

    // Label backgrounds repaint exactly what the skin has under the label.
    QImage time = canvas({200, 68}, pal.rim);
    {
        QPainter p(&time);
        smooth(p);
        p.translate(-kTimeLabel.topLeft());
        paintLcd(p, screenGlass(), QRect(kTimeLabel.topLeft(), time.size()), pal);
    }
    ok &= save(time, dir + "/label_time_bg.png");
    ok &= save(panel.copy(QRect(kLengthLabel.topLeft(), QSize(96, 18))), dir + "/label_length_bg.png");
    ok &= save(panel.copy(QRect(kStatusLabel.topLeft(), QSize(150, 22))), dir + "/label_status_bg.png");
    ok &= save(panel.copy(QRect(kSpeedLabel.topLeft(), QSize(90, 19))), dir + "/label_speed_bg.png");

    ok &= save(zelvoraVideoBackdrop(pal), dir + "/video_bg.png");
    ok &= save(zelvoraPlaylist(pal), dir + "/playlist_bg.png");
    ok &= save(zelvoraIcon(), dir + "/icon.png");

    // C major, struck upward with a low root underneath: 69 632 samples.
    const std::vector<Bell> bells{
        {261.63, 0.00, 0.30, 1.10},
        {523.25, 0.00, 0.70, 0.95},
        {659.26, 0.13, 0.62, 0.90},
        {783.99, 0.26, 0.58, 0.85},
        {1046.50, 0.40, 0.52, 0.75},
        {1318.51, 0.58, 0.22, 0.55},
    };
    ok &= writeWave(dir + "/startup.wav", chime(bells, 22050, 69632, 0.5), 22050);
    return ok;
}

// ============================================================ Brenvik

// The player's navy and steel; the cleaner's accent is a fresh green.
const Palette kBrenvik = [] {
    Palette pal = kZelvora;
    pal.accentTop = QColor(200, 255, 150);
    pal.accentBottom = QColor(70, 200, 60);
    return pal;
}();

const QColor kPlateTop(58, 104, 170), kPlateBottom(26, 58, 114);

// Main window layout, window pixels. The picture is a pixel wider and shorter
// than the window; the frame is drawn on the window's own 446 columns.
const QSize kBrenvikSkin(447, 437);
const QRect kBrenvikPanel(0, 0, 446, 437);
const QRect kBrenvikPlate(10, 24, 426, 403);
const QRect kDriveList(17, 26, 406, 69);

// The about window shows the top-left 347 × 183 of its picture.
const QSize kAboutPicture(448, 249);
const QRect kAboutPanel(0, 0, 347, 183);
const QRect kAboutPlate(10, 24, 327, 150);

// The title strip and the plate below it, shared by both windows so the
// close button's images fit either.
void drawBrenvikSkin(QPainter& p, QSize size, const QRect& panel, const QRect& plate,
                     const std::vector<Run>& title, const Palette& pal)
{
    drawPanel(p, panel, pal, TopLeft | BottomLeft | BottomRight);
    drawLettering(p, size, {18, 18}, title, QColor(90, 190, 255, 230), 3, QColor(0, 10, 30, 190));
    drawPlate(p, plate, 9, kPlateTop, kPlateBottom);
}

// A swish of air rising from left to right, then a soft bell in the middle:
// 13 921 stereo frames, interleaved.
std::vector<int16_t> brenvikStartup()
{
    constexpr int rate = 22050, frames = 13921;
    constexpr double pi = std::numbers::pi;

    // Noise from a fixed-seed xorshift (the same every build) through a
    // resonant band-pass whose centre climbs from 300 Hz to 5 kHz. The
    // trapezoidal state-variable form stays stable right up to Nyquist.
    const int swishFrames = int(0.30 * rate);
    std::vector<double> swish(frames, 0.0), pan(frames, 0.5);
    uint32_t seed = 0x2545f491u;
    double s1 = 0, s2 = 0;
    const double k = 1 / 1.6;  // 1/Q
    for (int i = 0; i < swishFrames; ++i) {
        const double u = double(i) / swishFrames;
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const double noise = double(seed) / 2147483648.0 - 1.0;
        const double g = std::tan(pi * 300.0 * std::pow(5000.0 / 300.0, u) / rate);
        const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = noise - s2;
        const double v1 = a1 * s1 + a2 * v3;
        const double v2 = s2 + a2 * s1 + a3 * v3;
        s1 = 2 * v1 - s1;
        s2 = 2 * v2 - s2;
        // Swells and dies away to nothing before it stops.
        const double swell = std::sin(pi * std::pow(u, 0.75));
        swish[size_t(i)] = k * v1 * swell * swell;
        pan[size_t(i)] = 0.15 + 0.7 * u;
    }

    std::vector<double> bell = ring({{523.25, 0.20, 0.25, 0.30},
                                     {1046.50, 0.20, 1.00, 0.26},
                                     {1567.98, 0.20, 0.35, 0.18}},
                                    rate, frames);

    auto peakOf = [](const std::vector<double>& v) {
        double top = 0;
        for (double x : v)
            top = std::max(top, std::abs(x));
        return top;
    };
    const double swishGain = 0.75 * peakOf(bell) / peakOf(swish);
    std::vector<double> left(frames), right(frames);
    for (size_t i = 0; i < size_t(frames); ++i) {
        const double angle = pan[i] * pi / 2;
        left[i] = swishGain * swish[i] * std::cos(angle) * std::sqrt(2.0) + bell[i];
        right[i] = swishGain * swish[i] * std::sin(angle) * std::sqrt(2.0) + bell[i];
    }
    fadeOut(left, rate / 5);
    fadeOut(right, rate / 5);
    std::vector<double> both(2 * size_t(frames));
    for (size_t i = 0; i < size_t(frames); ++i) {
        both[2 * i] = left[i];
        both[2 * i + 1] = right[i];
    }
    return toPcm(both, 0.5);
}

void artScan(QPainter& p)
{
    // A drive seen from above the front right, with its busy light on.
    auto drive = [](QPainter& q) {
        drawGlossy(q, polygon({{36, 31}, {45, 23}, {45, 33}, {36, 42}}), kSteelShade);
        drawGlossy(q, rects({{3, 31, 33, 11}}), kSteel);
        drawGlossy(q, polygon({{3, 31}, {12, 23}, {45, 23}, {36, 31}}), kSteel);
        for (int i = 0; i < 5; ++i)
            q.fillRect(QRectF(7 + i * 3, 34.5, 1.4, 5), QColor(70, 86, 112, 190));
        QRadialGradient led(QPointF(30.6, 36.2), 2.6);
        led.setColorAt(0, QColor(230, 255, 200));
        led.setColorAt(0.5, QColor(80, 230, 60));
        led.setColorAt(1, QColor(20, 110, 20));
        q.setBrush(led);
        q.setPen(QPen(QColor(10, 50, 10), 0.8));
        q.drawEllipse(QPointF(31, 36.5), 2.1, 2.1);
        q.setPen(Qt::NoPen);
    };
    drive(p);

    const QPointF c(18.5, 16.5);
    const qreal r = 12;
    const QTransform handleAt = QTransform().translate(c.x(), c.y()).rotate(-45);
    p.fillPath(handleAt.map(roundedRect({-3.2, r + 4, 6.4, 14}, 3.2)).translated(1, 1.5),
               QColor(0, 10, 30, 80));
    drawGlossy(p, handleAt.map(roundedRect({-3.2, r + 4, 6.4, 14}, 3.2)), kGunmetal);
    drawGlossy(p, handleAt.map(rects({{-2.2, r - 1, 4.4, 6}})), kSteelShade, 1.0);

    // The glass magnifies what lies under it and tints it faintly blue.
    QPainterPath glass;
    glass.addEllipse(c, r - 2, r - 2);
    p.save();
    p.setClipPath(glass);
    p.fillPath(glass, QColor(236, 244, 255));
    p.translate(c);
    p.scale(1.35, 1.35);
    p.translate(-c);
    drive(p);
    p.restore();
    QRadialGradient tint(c + QPointF(-r * 0.3, -r * 0.4), r * 1.3);
    tint.setColorAt(0, QColor(255, 255, 255, 60));
    tint.setColorAt(1, QColor(60, 140, 230, 90));
    p.fillPath(glass, tint);
    QPainterPath shine;
    shine.addEllipse(QRectF(c.x() - r * 0.62, c.y() - r * 0.72, r * 0.9, r * 0.6));
    p.fillPath(shine.intersected(glass), vertical(shine.boundingRect(), {{0, QColor(255, 255, 255, 200)},
                                                                          {1, QColor(255, 255, 255, 0)}}));
    QPainterPath ring;
    ring.addEllipse(c, r + 0.5, r + 0.5);
    ring = ring.subtracted(glass);
    drawGlossy(p, ring, kGunmetal, 1.0);
}

QPainterPath octagon(QPointF c, qreal r)
{
    QPolygonF points;
    for (int k = 0; k < 8; ++k) {
        const qreal a = (22.5 + 45 * k) * std::numbers::pi / 180;
        points << c + QPointF(r * std::cos(a), r * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

void artStop(QPainter& p)
{
    // Kept inside the middle 44 units: the button is shorter than the picture.
    const QPointF c(24, 24);
    p.fillPath(octagon(c + QPointF(0.8, 1.2), 20.5), QColor(0, 10, 30, 70));
    drawGlossy(p, octagon(c, 20.5), {QColor(255, 255, 255), QColor(196, 204, 216), QColor(90, 6, 8)}, 1.2);
    const QPainterPath face = octagon(c, 17.6);
    drawGlossy(p, face, kSignal, 0.8);
    const QPainterPath word = letters("STOP", kLatin, 8.6, c + QPointF(0, 0.4));
    p.fillPath(word.translated(0, 0.9), QColor(70, 0, 0, 160));
    p.fillPath(word, vertical(word.boundingRect(), {{0, Qt::white}, {1, QColor(255, 222, 218)}}));
    // A curved gloss over the top, as on enamel.
    QPainterPath sheet;
    sheet.addEllipse(QRectF(c.x() - 17, c.y() - 21, 34, 22));
    p.fillPath(sheet.intersected(face), vertical(QRectF(c.x(), c.y() - 18, 1, 18),
                                                 {{0, QColor(255, 255, 255, 130)}, {1, QColor(255, 255, 255, 10)}}));
}

void artDelete(QPainter& p)
{
    drawBinFront(p, QRectF(7, 14, 25, 29), true);
    drawTick(p, QPointF(22, 23), 1.25);
}

void artDeleteAll(QPainter& p)
{
    const QRectF bin(10, 21, 28, 24);
    drawBinBack(p, bin);
    // Three files on their way in, fanned out.
    const struct { qreal x, y, angle; } sheets[] = {{14, 5, -22}, {27, 3, 18}, {20, 1, -2}};
    for (const auto& s : sheets) {
        p.save();
        p.translate(s.x + 6, s.y + 16);
        p.rotate(s.angle);
        drawDocument(p, QRectF(-6, -16, 13, 17));
        p.restore();
    }
    drawBinFront(p, bin, false);
}

void artInvert(QPainter& p)
{
    drawCheckBox(p, QRectF(4.5, 16.5, 16, 16), true);
    drawCheckBox(p, QRectF(27.5, 16.5, 16, 16), false);
    // Over the top to the right, under the bottom back to the left.
    drawGlossy(p, arcArrow(QRectF(12.5, 5, 23, 20), 172, -128, 3.4, 7.5), kAmber, 1.0);
    drawGlossy(p, arcArrow(QRectF(12.5, 24, 23, 20), -8, -128, 3.4, 7.5), kAmber, 1.0);
}

void artHelp(QPainter& p)
{
    const QPointF c(24, 23.5);
    drawBadge(p, c, 21, letters("?", kLatin, 21, c + QPointF(0.5, 0)));
}

void artProperties(QPainter& p)
{
    drawDocument(p, QRectF(6.5, 3.5, 25, 35));
    const QPointF c(33, 33);
    // A pale ring keeps the badge apart from the paper under it.
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(c, 13, 13);
    drawBadge(p, c, 11.5, letters("i", kLatin, 12.5, c));
}

void artLeave(QPainter& p)
{
    // The doorway, dark beyond, and the door swung open towards us.
    const QRectF way(9, 5, 21, 39);
    drawGlossy(p, rects({way.adjusted(-2, -2, 2, 1)}), kWood, 1.0);
    p.fillRect(way, vertical(way, {{0, QColor(10, 18, 34)}, {1, QColor(40, 62, 100)}}));
    p.strokePath(rects({way}), QPen(kWood.line, 0.8));
    drawGlossy(p, polygon({{9, 5}, {19.5, 1.5}, {19.5, 47}, {9, 44}}), kWood, 1.0);
    p.setBrush(QColor(255, 226, 120));
    p.setPen(QPen(QColor(104, 60, 0), 0.7));
    p.drawEllipse(QPointF(16.8, 25.5), 1.4, 1.4);
    p.setPen(Qt::NoPen);
    QPainterPath shaft;
    shaft.moveTo(22, 25);
    shaft.lineTo(36, 25);
    drawGlossy(p, strokeOf(shaft, 7, Qt::FlatCap).united(arrowHead({37.5, 25}, {1, 0}, 14, 17)), kLeaf, 1.1);
}

// A broom sweeping up a sparkle, in a 32-unit box.
void drawBroom(QPainter& p)
{
    const QTransform broom = QTransform().translate(17, 13.5).rotate(38);
    drawGlossy(p, broom.map(roundedRect({-1.6, -15, 3.2, 15}, 1.6)), kWood, 0.8);
    const QPainterPath bristles = broom.map(polygon({{-3.6, 1.5}, {3.6, 1.5}, {7.5, 12.5}, {-7.5, 12.5}}));
    drawGlossy(p, bristles, kAmber, 0.8);
    for (qreal x : {-3.8, -1.3, 1.3, 3.8}) {
        p.setPen(QPen(QColor(140, 70, 0, 170), 0.7));
        p.drawLine(broom.map(QLineF(x * 0.5, 4, x, 11.5)));
    }
    p.setPen(Qt::NoPen);
    drawGlossy(p, broom.map(roundedRect({-4.2, -0.5, 8.4, 3}, 1)), {QColor(140, 210, 255), QColor(20, 80, 170),
                                                                    QColor(4, 20, 60)}, 0.7);
    auto sparkle = [&](QPointF c, qreal r) {
        QPainterPath star;
        star.moveTo(c + QPointF(0, -r));
        star.quadTo(c, c + QPointF(r, 0));
        star.quadTo(c, c + QPointF(0, r));
        star.quadTo(c, c + QPointF(-r, 0));
        star.quadTo(c, c + QPointF(0, -r));
        p.fillPath(star, QColor(255, 250, 210));
        QRadialGradient glow(c, r * 0.9);
        glow.setColorAt(0, QColor(255, 255, 255, 230));
        glow.setColorAt(1, QColor(255, 220, 120, 0));
        p.setBrush(glow);
        p.drawEllipse(c, r * 0.9, r * 0.9);
    };
    sparkle({7, 7}, 6);
    sparkle({26.5, 25}, 4.5);
    sparkle({28, 14.5}, 2.6);
}

// The tray icon.
QImage brenvikIcon()
{
    QImage img = canvas({32, 32}, QColor(12, 20, 34));
    QPainter p(&img);
    smooth(p);
    p.fillRect(img.rect(), vertical(QRectF(0, 0, 32, 32), {{0, QColor(30, 46, 72)}, {1, QColor(8, 14, 26)}}));
    drawBroom(p);
    return img;
}

struct LegendEntry {
    const char* name;
    void (*art)(QPainter&);
};

QImage brenvikAbout(const Palette& pal)
{
    QImage img = canvas(kAboutPicture, pal.bodyMid);
    QPainter p(&img);
    smooth(p);
    drawBrenvikSkin(p, img.size(), kAboutPanel, kAboutPlate,
                    {{"HELP&ABOUT", font(kLatin, 14, true, true), QColor(255, 255, 255), QColor(196, 220, 250)},
                     {QString::fromUtf8("帮助与关于"), font(kHan, 14, true), pal.accentTop, pal.accentBottom, 6}},
                    pal);

    // What each of the main window's buttons does: its picture on a button
    // face, its name underneath.
    const LegendEntry rows[2][4] = {
        {{"扫描", artScan}, {"停止", artStop}, {"删除", artDelete}, {"属性", artProperties}},
        {{"退出", artLeave}, {"帮助", artHelp}, {"全选", artInvert}, {"清除所有文件", artDeleteAll}}};
    const qreal cell = kAboutPlate.width() / 4.0;
    const int rowHeight = 72;
    const FaceColours tile{QColor(250, 252, 255), QColor(200, 212, 230), QColor(14, 30, 60)};
    const QFont han = font(kHan, 12);
    std::vector<Run> names;
    for (int row = 0; row < 2; ++row) {
        const int top = kAboutPlate.top() + 4 + row * rowHeight;
        for (int col = 0; col < 4; ++col) {
            const LegendEntry& e = rows[row][col];
            const int cx = int(std::round(kAboutPlate.left() + cell * (col + 0.5)));
            const QRectF face(cx - 20, top + 5, 40, 38);
            drawFace(p, face, State::Normal, tile, 4);
            p.drawImage(QPointF(cx - 15, top + 9), desktopIcon(30, e.art));
            const QString name = QString::fromUtf8(e.name);
            const qreal width = QFontMetricsF(han).horizontalAdvance(name);
            drawLettering(p, img.size(), {std::round(cx - width / 2), qreal(top + 61)},
                          {{name, han, QColor(255, 255, 255), QColor(206, 226, 250)}},
                          QColor(0, 0, 0, 0), 0, QColor(0, 10, 30, 200));
        }
    }
    drawGroove(p, kAboutPlate.left() + 8, kAboutPlate.right() - 8, kAboutPlate.top() + rowHeight + 2);
    return img;
}

// ------------------------------------------------------------ properties
// The properties window: three striped rows, each a title and a value label.
// The labels carry a piece of the same stripes as their own background, so
// their text seems to lie on the rows.
const QSize kPropertiesSkin(353, 236);
const QRect kPropertiesPanel(0, 0, 352, 236);
const QRect kPropertiesPlate(10, 23, 332, 206);
const QSize kLabelTexture(200, 68);
struct PropertyRow {
    const char* title;
    int top;
};
const PropertyRow kPropertyRows[] = {{"文件路径：", 26}, {"文件创建时间：", 54}, {"文件大小：", 82}};
constexpr int kRowHeight = 19;
const QRect kSettingsField(14, 103, 170, 101);  // behind the lock box and the attribute group

// Horizontal stripes phase-locked to `top`, the same at every column, so the
// label texture drawn from a label's corner meets the row around it exactly.
void paintStripes(QPainter& p, const QRect& area, int top)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        p.fillRect(QRect(area.left(), y, area.width(), 1),
                   (y - top) % 2 ? QColor(33, 70, 132) : QColor(42, 84, 150));
}

QImage brenvikLabelTexture()
{
    QImage img = canvas(kLabelTexture, Qt::black);
    QPainter p(&img);
    paintStripes(p, img.rect(), 0);
    return img;
}

QImage brenvikProperties(const Palette& pal)
{
    QImage img = canvas(kPropertiesSkin, pal.rim);
    QPainter p(&img);
    smooth(p);
    drawBrenvikSkin(p, img.size(), kPropertiesPanel, kPropertiesPlate,
                    {{"Brenvik", font(kLatin, 18, true, true), QColor(255, 255, 255), QColor(196, 220, 250)},
                     {QString::fromUtf8("文件属性"), font(kHan, 16, true), pal.accentTop, pal.accentBottom, 7}},
                    pal);
    const QFont han = font(kHan, 12);
    for (const PropertyRow& row : kPropertyRows) {
        const QRect band(16, row.top, 320, kRowHeight);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(band.adjusted(-1, -1, 1, 1), QColor(2, 5, 11));
        p.fillRect(QRect(band.left() - 1, band.bottom() + 2, band.width() + 2, 1), QColor(150, 185, 235, 70));
        paintStripes(p, band, row.top);
        p.setRenderHint(QPainter::Antialiasing);
        drawLettering(p, img.size(), {20, qreal(row.top + 14)},
                      {{QString::fromUtf8(row.title), han, QColor(200, 255, 150), QColor(120, 220, 100)}},
                      QColor(0, 0, 0, 0), 0, QColor(0, 10, 30, 200));
    }
    drawWell(p, kSettingsField, 3, QColor(236, 240, 246));
    p.drawImage(QPoint(260, 118), desktopIcon(46, artProperties));
    return img;
}

bool makeBrenvik(const QString& root)
{
    const QString dir = root + "/brenvik";
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "make_assets: cannot create %s\n", qPrintable(dir));
        return false;
    }
    const Palette& pal = kBrenvik;
    bool ok = true;

    QImage panel = canvas(kBrenvikSkin, pal.rim);
    {
        QPainter p(&panel);
        smooth(p);
        drawBrenvikSkin(p, panel.size(), kBrenvikPanel, kBrenvikPlate,
                        {{"Brenvik", font(kLatin, 18, true, true), QColor(255, 255, 255), QColor(196, 220, 250)},
                         {QString::fromUtf8("磁盘清理"), font(kHan, 16, true), pal.accentTop, pal.accentBottom, 7}},
                        pal);
        // The drive list sits in a tray pressed into the plate. The tab
        // control frames itself, and the empty end of its tab strip shows
        // the plate.
        const QRect driveTray = kDriveList.adjusted(-1, -1, 1, 1);
        drawWell(p, driveTray, 2, QColor(236, 240, 246));
    }
    ok &= save(panel, dir + "/main_skin.png");

    // The title strip runs the same way in both windows, so one set of close
    // images serves the main window and the about window.
    Button minimise = button("minimise", {395, 3, 23, 18}, {396, 5, 21, 15}, {23, 19}, {23, 19},
                             shape(glyphMinimise, {0, 3}), shape(glyphMinimise, {0, 3}));
    ok &= writeButton(dir, panel, minimise, pal);
    ok &= writeButton(dir, panel, closeButton({420, 4, 19, 16}, {421, 5, 17, 15}), pal);

    const struct { const char* file; int size; void (*art)(QPainter&); } icons[] = {
        {"scan", 46, artScan},           {"stop", 50, artStop},         {"delete", 43, artDelete},
        {"invert", 43, artInvert},       {"help", 46, artHelp},         {"deleteall", 45, artDeleteAll},
        {"properties", 45, artProperties}, {"leave", 43, artLeave}};
    for (const auto& icon : icons)
        ok &= save(desktopIcon(icon.size, icon.art), QStringLiteral("%1/%2.png").arg(dir, icon.file), Depth::Argb);

    ok &= save(brenvikAbout(pal), dir + "/about_bg.png");
    ok &= save(brenvikProperties(pal), dir + "/properties_skin.png");
    ok &= save(brenvikLabelTexture(), dir + "/label_texture.png");
    ok &= save(brenvikIcon(), dir + "/icon.png");
    ok &= writeWave(dir + "/startup.wav", brenvikStartup(), 22050, 2);
    return ok;
}

#include "nimbrel_art.inc"
#include "app_icons.inc"

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_assets <outdir>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const bool zelvora = makeZelvora(out);
    const bool brenvik = makeBrenvik(out);
    const bool nimbrel = makeNimbrel(out);
    const bool icons = makeAppIcons(out);
    return zelvora && brenvik && nimbrel && icons ? 0 : 1;
}
