// make_assets <outdir>: draws every picture and sound the suite ships.
// Nothing is imported: skins, buttons, icon and chime are made here at build
// time, so the look lives in code that a reviewer can read and change.
//
// Output is deterministic: no clocks, no random numbers, fixed fonts.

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

bool save(const QImage& img, const QString& path)
{
    // The toolkit and the tray want plain 24-bit pictures.
    if (img.convertToFormat(QImage::Format_RGB888).save(path, "PNG"))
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

// The whole skin panel: dark rim, bevelled metal frame with rounded corners,
// glossy body, studs in the corners. Square corners stay rim-dark because
// windows are rectangles.
void drawPanel(QPainter& p, const QRect& area, const Palette& pal)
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
    for (QPointF c : {body.topLeft() + QPointF(inset, inset),
                      body.topRight() + QPointF(-inset, inset),
                      body.bottomLeft() + QPointF(inset, -inset),
                      body.bottomRight() + QPointF(-inset, -inset)})
        drawRivet(p, c, 2.7);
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

// A glossy disc with a play mark: the suite's media emblem.
void drawEmblem(QPainter& p, QPointF c, qreal r)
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
    const qreal s = r * 0.5;
    const QPainterPath play = polygon({c + QPointF(-s * 0.62, -s * 0.95), c + QPointF(s * 1.0, 0),
                                       c + QPointF(-s * 0.62, s * 0.95)});
    p.fillPath(play.translated(0, r * 0.05), QColor(0, 20, 60, 150));
    p.fillPath(play, vertical(play.boundingRect(), {{0, Qt::white}, {1, QColor(200, 228, 255)}}));
    QPainterPath disc;
    disc.addEllipse(c, d, d);
    QPainterPath sheet;
    sheet.addEllipse(QPointF(c.x(), c.y() - d * 0.45), d * 0.82, d * 0.52);
    const QRectF sb = sheet.boundingRect();
    p.fillPath(sheet.intersected(disc),
               vertical(sb, {{0, QColor(255, 255, 255, 150)}, {1, QColor(255, 255, 255, 12)}}));
}

// ------------------------------------------------------------ sound

bool writeWave(const QString& path, const std::vector<int16_t>& samples, int rate)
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
    u16(1);  // mono
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 2);
    u16(2);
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
// smooth attack and exponential decay; the whole tail fades to exact silence.
std::vector<int16_t> chime(const std::vector<Bell>& bells, int rate, int count, double peak)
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
    const int fade = rate * 6 / 10;
    for (int i = count - fade; i < count; ++i) {
        const double u = double(i - (count - fade)) / (fade - 1);
        mix[size_t(i)] *= 0.5 + 0.5 * std::cos(std::numbers::pi * u);
    }
    double top = 0;
    for (double v : mix)
        top = std::max(top, std::abs(v));
    const double scale = top > 0 ? peak * 32767.0 / top : 0;
    std::vector<int16_t> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = int16_t(std::lround(mix[size_t(i)] * scale));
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
    Button close = button("close", {390, 3, 20, 16}, {391, 4, 18, 15}, {26, 19}, {26, 19},
                          shape(glyphClose), shape(glyphClose));
    close.hoverFace = FaceColours{QColor(236, 110, 92), QColor(150, 28, 18), QColor(40, 6, 4)};
    close.hoverGlow = QColor(255, 200, 170, 190);
    b.push_back(close);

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_assets <outdir>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    return makeZelvora(out) ? 0 : 1;
}
