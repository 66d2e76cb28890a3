// Brenvik's skins, icons and sounds.
#include "assets/art.h"

namespace art {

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

}  // namespace art
