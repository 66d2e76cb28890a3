// Nimbrel's skin, icon and chime.
#include "assets/art.h"

namespace art {

// ============================================================ Nimbrel
// Included by make_assets.cpp inside its unnamed namespace, after the shared
// kit: the net bar's skin, buttons, icon and chime.

// The player's navy and steel; the bar's accent is a sky blue.
const Palette kNimbrel = [] {
    Palette pal = kZelvora;
    pal.accentTop = QColor(200, 240, 255);
    pal.accentBottom = QColor(60, 170, 250);
    return pal;
}();

// The picture is a column wider and a row shorter than the 685 x 93 window;
// the frame is drawn on the window's own 685 columns, and the window cuts
// away the white outside its rounded corners.
const QSize kNimbrelSkin(686, 92);
const QRect kNimbrelPanel(0, 0, 685, 92);
const QRect kNimbrelView(16, 26, 647, 41);
const QRect kNimbrelMp3(300, 72, 90, 18);
constexpr qreal kNimbrelCorner = 8;

QImage nimbrelPanel(const Palette& pal)
{
    QImage img = canvas(kNimbrelSkin, Qt::white);
    QPainter p(&img);
    smooth(p);
    drawPanel(p, kNimbrelPanel, pal, BottomLeft | BottomRight);

    drawLettering(p, img.size(), {20, 19},
                  {{"Nimbrel", font(kLatin, 16, true, true), QColor(255, 255, 255), QColor(196, 220, 250)},
                   {"XP", font(kLatin, 16, true, true), pal.accentTop, pal.accentBottom},
                   {QString::fromUtf8("版"), font(kHan, 15, true), QColor(255, 255, 255), QColor(196, 220, 250), 3},
                   {QString::fromUtf8("网络播放条"), font(kHan, 12), QColor(170, 200, 240), QColor(120, 150, 200), 12}},
                  QColor(90, 190, 255, 230), 3, QColor(0, 10, 30, 190));

    // The view sits in a well; the page draws itself inside.
    drawWell(p, kNimbrelView.adjusted(-1, -1, 1, 1), 3, QColor(10, 22, 44));

    // Engraved lines either side of the MP3 button, a grip at each end.
    drawGroove(p, 24, kNimbrelMp3.left() - 8, 80);
    drawGroove(p, kNimbrelMp3.right() + 9, kNimbrelPanel.right() - 23, 80);
    drawGrip(p, {14, 80}, 6);
    drawGrip(p, {kNimbrelPanel.right() - 13.0, 80}, 6);

    // Rounded corners: what lies outside them is plain white, crisp, for the
    // window's outline to cut.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath outside;
    outside.addRect(QRectF(img.rect()));
    outside = outside.subtracted(roundedRect(QRectF(kNimbrelPanel), kNimbrelCorner));
    p.fillPath(outside, Qt::white);
    return img;
}

std::vector<Button> nimbrelButtons()
{
    const QFont latin = font(kLatin, 11, true);
    std::vector<Button> b;
    b.push_back(button("minimise", {633, 2, 23, 19}, {634, 4, 21, 15}, {23, 19}, {23, 19},
                       shape(glyphMinimise, {0, 3}), shape(glyphMinimise, {0, 3})));
    b.push_back(closeButton({655, 3, 23, 19}, {656, 4, 21, 15}));
    b.push_back(button("mp3", kNimbrelMp3, {301, 73, 88, 17}, {90, 19}, {90, 19}, shape(glyphTriangleDown),
                       words("MP3 Play", latin)));
    return b;
}

// The icon: a glossy badge sending out waves, a note riding on them.
void artNimbrel(QPainter& p)
{
    const QPointF c(24, 24);
    QPainterPath waves;
    for (int i = 0; i < 3; ++i) {
        const qreal r = 5.5 + i * 4.5;
        QPainterPath arc;
        arc.arcMoveTo(QRectF(c.x() - 8 - r, c.y() + 6 - r, 2 * r, 2 * r), 60);
        arc.arcTo(QRectF(c.x() - 8 - r, c.y() + 6 - r, 2 * r, 2 * r), 60, -90);
        waves = waves.united(strokeOf(arc, 2.6));
    }
    QPainterPath dot;
    dot.addEllipse(QPointF(c.x() - 8, c.y() + 6), 2.6, 2.6);
    drawBadge(p, c, 21, waves.united(dot));
}

QImage nimbrelIcon(int size)
{
    QImage img = canvas({size, size}, Qt::transparent);
    QPainter p(&img);
    smooth(p);
    p.drawImage(0, 0, desktopIcon(size, artNimbrel));
    return img;
}

// An icon file holding every size, each image a 32-bit PNG.
bool writeIcon(const QString& path, const std::vector<QImage>& images)
{
    std::vector<QByteArray> pngs;
    for (const QImage& img : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
        pngs.push_back(png);
    }
    QByteArray out;
    auto u16 = [&](uint16_t v) { out.append(char(v & 0xff)); out.append(char(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v & 0xffff)); u16(uint16_t(v >> 16)); };
    u16(0);
    u16(1);  // icon
    u16(uint16_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.append(char(images[i].width() & 0xff));
        out.append(char(images[i].height() & 0xff));
        out.append(char(0));  // no palette
        out.append(char(0));
        u16(1);   // planes
        u16(32);  // bits per pixel
        u32(uint32_t(pngs[i].size()));
        u32(offset);
        offset += uint32_t(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        out.append(png);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size()) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Two bells a fifth apart, the second answering from the other side as the
// bar settles at the edge: 13 921 stereo frames, interleaved.
std::vector<int16_t> nimbrelStartup()
{
    constexpr int rate = 22050, frames = 13921;
    const std::vector<double> low = ring({{783.99, 0.00, 0.80, 0.30}, {392.00, 0.00, 0.25, 0.35}}, rate, frames);
    const std::vector<double> high = ring({{1174.66, 0.16, 0.70, 0.28}, {1567.98, 0.16, 0.20, 0.18}}, rate, frames);
    std::vector<double> left(frames), right(frames);
    for (size_t i = 0; i < size_t(frames); ++i) {
        left[i] = 0.85 * low[i] + 0.35 * high[i];
        right[i] = 0.35 * low[i] + 0.85 * high[i];
    }
    fadeOut(left, rate / 4);
    fadeOut(right, rate / 4);
    std::vector<double> both(2 * size_t(frames));
    for (size_t i = 0; i < size_t(frames); ++i) {
        both[2 * i] = left[i];
        both[2 * i + 1] = right[i];
    }
    return toPcm(both, 0.5);
}

bool makeNimbrel(const QString& root)
{
    const QString dir = root + "/nimbrel";
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "make_assets: cannot create %s\n", qPrintable(dir));
        return false;
    }
    const Palette& pal = kNimbrel;
    const QImage panel = nimbrelPanel(pal);
    bool ok = save(panel, dir + "/skin.png");
    for (const Button& b : nimbrelButtons())
        ok &= writeButton(dir, panel, b, pal);
    std::vector<QImage> icons;
    for (int size : {72, 64, 48, 32, 16})
        icons.push_back(nimbrelIcon(size));
    ok &= writeIcon(dir + "/icon.ico", icons);
    ok &= writeWave(dir + "/startup.wav", nimbrelStartup(), 22050, 2);
    return ok;
}

}  // namespace art
