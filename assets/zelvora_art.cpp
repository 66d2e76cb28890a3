// Zelvora's skin, buttons, icon and chime.
#include "assets/art.h"

namespace art {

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
// This corner places both the well in zelvoraPanel and the crop in makeZelvora, so the two move
// together. The crop's size is written out separately there and does not follow this one.
const QRect kLengthLabel(244, 4, 90, 16);
// No well is drawn for this one: it lies inside kScreen, and its background is painted from the
// screen's geometry.
const QRect kTimeLabel(39, 26, 135, 24);
const QRect kStatusLabel(246, 66, 150, 22);
const QRect kSpeedLabel(299, 98, 91, 18);
const QRect kScreen(29, 22, 163, 70);       // the screen well, lip included
const QRect kVolumeWell(197, 22, 39, 70);   // behind the vertical volume slider
const QRect kBank(240, 22, 161, 70);        // the transport tray

// The screen well less its one-pixel lip: (29, 22, 163, 70) becomes (30, 23, 161, 68). The panel
// and the time label's background both pass this rectangle to paintLcd, so that they are painted
// from the same geometry.
QRectF screenGlass() { return QRectF(kScreen).adjusted(1, 1, -1, -1); }

// Paints from back to front, each step covering what lies beneath, so the order of the calls
// matters. The finished image also serves as the source of the label crops and is handed to
// writeButton.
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
    // The clip keeps the LCD inside the rounded glass. Without the save and restore pair it would
    // stay in force and cut off the wells, ticks and groove drawn later.
    p.save();
    p.setClipPath(roundedRect(glass, 3));
    paintLcd(p, glass, glass.toAlignedRect(), pal);
    p.restore();
    // A shade under the upper lip. The gradient spans just three pixels and pads with its last,
    // transparent colour, so filling the whole glass darkens no more than those top rows.
    p.fillPath(roundedRect(glass, 3), vertical(QRectF(glass.left(), glass.top(), glass.width(), 3),
                                              {{0, QColor(0, 0, 0, 140)}, {1, QColor(0, 0, 0, 0)}}));

    // Volume slot with a scale on both sides.
    drawWell(p, kVolumeWell, 3, vertical(kVolumeWell, {{0, pal.wellTop}, {1, pal.wellBottom}}));
    // Eleven ticks from y 34 to 84, five pixels apart. Steps 0, 5 and 10, at y 34, 59 and 84, are
    // longer and brighter.
    for (int i = 0; i <= 10; ++i) {
        const int y = 34 + i * 5;
        const int len = i % 5 == 0 ? 3 : 2;
        const QColor tick = i % 5 == 0 ? QColor(140, 200, 255, 150) : QColor(140, 200, 255, 80);
        p.fillRect(QRect(kVolumeWell.left() + 2, y, len, 1), tick);
        // QRect::right() is the last column inside, here 235, hence the extra 1. A 3-pixel tick
        // covers columns 231 to 233, leaving two clear columns as on the left side.
        p.fillRect(QRect(kVolumeWell.right() - 1 - len, y, len, 1), tick);
    }

    // Transport tray and the status field inside it.
    drawWell(p, kBank, 4, vertical(kBank, {{0, QColor(12, 26, 50)}, {1, QColor(18, 38, 70)}}));
    // The field lies within kBank, so it has to follow the tray, which would otherwise paint over
    // it.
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
        // The open button's {244, 27, 48, 21} gives a face of {245, 29, 46, 17}, ending two
        // columns before fullscreen's face at 293. The control rows overlap by two pixels, yet the
        // faces do not: the upper ends at row 45 and the lower starts at 48.
        return button(role, control, control.adjusted(1, 2, -1, -2), wide, wide,
                      std::move(normal), std::move(hover));
    };
    // Captures nothing, so the copies kept in the buttons stay usable after this function returns.
    auto tabTrim = [](QPainter& p, const QRectF& face, State state) {
        const QPointF shift = state == State::Pressed ? QPointF(1, 1) : QPointF();
        // The tab faces run past the panel's sides, so their true centres would put the grips too
        // far out. For the faces below, 6.5 becomes 8 on the left and 415.5 becomes 413 on the
        // right.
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
    // push_back copies the button, so the radius and trim must be set before it.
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

QImage zelvoraVideoBackdrop()
{
    const QSize size(327, 249);
    QImage img = canvas(size, Qt::black);
    QPainter p(&img);
    smooth(p);
    // The glow dies out before the picture's edges: it sits on the black of
    // a window of any size without a seam.
    QRadialGradient dusk(QPointF(163.5, 118), 118);
    // With radius 118 around (163.5, 118) the glow just reaches the top edge and ends at y 236
    // below, and at x 45.5 and 281.5. Past that the gradient pads with black.
    dusk.setColorAt(0, QColor(22, 38, 62));
    dusk.setColorAt(0.6, QColor(8, 14, 26));
    dusk.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(img.rect(), dusk);

    const QFont logo = font(kLatin, 34, true, true);
    const QString name = "Zelvora";
    const qreal width = QFontMetricsF(logo).horizontalAdvance(name);
    // Centred by advance width and rounded to start on a whole pixel. The lettering, its
    // reflection and the line beneath share this point, so they stay aligned.
    const QPointF baseline(std::round((size.width() - width) / 2), 136);
    drawLettering(p, size, baseline, {{name, logo, QColor(58, 88, 130), QColor(30, 50, 82)}},
                  QColor(50, 120, 220, 70), 6, QColor(0, 0, 0, 120));

    // A faint mirror image below: the glass-floor reflection of the period.
    QImage mirror = canvas(size, Qt::transparent);
    {
        QPainter q(&mirror);
        smooth(q);
        // Both effect colours have zero alpha, which leaves the reflection with just the letter
        // faces.
        drawLettering(q, size, baseline, {{name, logo, QColor(58, 88, 130), QColor(30, 50, 82)}},
                      QColor(0, 0, 0, 0), 0, QColor(0, 0, 0, 0));
    }
    // The flip moves the baseline from 136 to 249 - 136 = 113, with the letters now hanging below
    // it. The painter above must have ended first, since the image it draws on is replaced here.
    mirror = mirror.mirrored(false, true);
    {
        QPainter q(&mirror);
        // DestinationIn keeps the letters' colours and multiplies their opacity by the fill's
        // alpha.
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // Two rows below the flipped baseline, at 115. Opacity falls from 70/255 there to nothing
        // at 137, so the reflection fades with distance from the real letters.
        const qreal top = size.height() - baseline.y() + 2;
        q.fillRect(mirror.rect(), vertical(QRectF(0, top, 1, 22),
                                           {{0, QColor(0, 0, 0, 70)}, {1, QColor(0, 0, 0, 0)}}));
    }
    // Here 272 - 249 + 4 = 27, which brings the flipped baseline from 113 to 140, four pixels
    // below the real one.
    p.drawImage(QPoint(0, 2 * int(baseline.y()) - size.height() + 4), mirror);
    // Gradient points are in picture coordinates, not relative to the filled rectangle, so these
    // ends must match the fillRect below for the line to fade out at both tips.
    QLinearGradient line(baseline.x() - 10, 0, baseline.x() + width + 10, 0);
    line.setColorAt(0, QColor(90, 160, 255, 0));
    line.setColorAt(0.5, QColor(90, 160, 255, 70));
    line.setColorAt(1, QColor(90, 160, 255, 0));
    p.fillRect(QRectF(baseline.x() - 10, baseline.y() + 5, width + 20, 1), line);
    return img;
}

QImage zelvoraPlaylist(const Palette& pal)
{
    // The picture is wider than the frame drawn on it; the columns from 422 onwards stay white.
    QImage img = canvas({686, 249}, Qt::white);
    QPainter p(&img);
    smooth(p);
    // As wide as the panel it docks under, so that both edges of its frame show.
    const QRect panel(0, 0, 422, 249);
    drawPanel(p, panel, pal);
    const QRect strip(16, 7, 390, 22);
    drawWell(p, strip, 3, vertical(strip, {{0, QColor(10, 22, 44)}, {1, QColor(20, 42, 76)}}));
    // The note goes through ink so it can take a gradient, shadow and glow as lettering does. The
    // layer has the full picture's size because applyInk draws it at the origin.
    const QImage note = inkLayer(img.size(), [](QPainter& q) {
        q.fillPath(place(glyphNote(), {30, 18}), Qt::white);
    });
    // The span sets where the gradient runs, y 12 to 24, centred on the point the note is placed
    // at. The shadow falls one pixel down.
    applyInk(p, note, QRectF(24, 12, 12, 12), {Qt::white, QColor(170, 200, 240),
                                                QColor(0, 0, 0, 150), {0, 1}, pal.glow, 2, 1.2, {}});
    drawLettering(p, img.size(), {42, 23},
                  {{QString::fromUtf8("播放列表"), font(kHan, 14, true), QColor(255, 255, 255),
                    QColor(170, 200, 240)}},
                  QColor(70, 160, 255, 170), 3, QColor(0, 0, 0, 150));
    drawWell(p, QRect(16, 35, 390, 199), 4,
             vertical(QRectF(16, 35, 390, 199), {{0, pal.wellTop}, {1, pal.wellBottom}}));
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

// Renders the panel once and derives the skin, the buttons and three label backgrounds from it, so
// they agree pixel for pixel. Only a missing directory stops the run early; a failed write is
// remembered in ok while the remaining files are still attempted.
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

    // The panel fills the top-left 422 x 120 and the rest stays white. The inner scope ends the
    // painter before the image is saved.
    QImage skin = canvas({686, 249}, Qt::white);
    {
        QPainter p(&skin);
        p.drawImage(0, 0, panel);
    }
    // Unlike &&, the &= form still calls save when an earlier step has failed.
    ok &= save(skin, dir + "/main_skin.png");

    for (const Button& b : zelvoraButtons())
        ok &= writeButton(dir, panel, b, pal);

    // Label backgrounds repaint exactly what the skin has under the label.
    QImage time = canvas({200, 68}, pal.rim);
    {
        QPainter p(&time);
        smooth(p);
        // Lets paintLcd work in panel coordinates: panel point (39, 26) lands on this picture's
        // (0, 0), so the pattern continues what the skin shows there.
        p.translate(-kTimeLabel.topLeft());
        paintLcd(p, screenGlass(), QRect(kTimeLabel.topLeft(), time.size()), pal);
    }
    ok &= save(time, dir + "/label_time_bg.png");
    // Larger than the 90 x 16 well, so the crop also takes in its right and lower edges and some
    // panel beyond. Crops must stay inside the panel, as QImage::copy leaves pixels outside the
    // source transparent.
    ok &= save(panel.copy(QRect(kLengthLabel.topLeft(), QSize(96, 18))), dir + "/label_length_bg.png");
    ok &= save(panel.copy(QRect(kStatusLabel.topLeft(), QSize(150, 22))), dir + "/label_status_bg.png");
    ok &= save(panel.copy(QRect(kSpeedLabel.topLeft(), QSize(90, 19))), dir + "/label_speed_bg.png");

    ok &= save(zelvoraVideoBackdrop(), dir + "/video_bg.png");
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
    // About 3.16 seconds of mono, the last 13 230 samples faded out. Both calls need the same
    // rate, or pitch and length would shift. The mix is scaled to half of full scale, so only the
    // ratios between the bells' gains matter.
    ok &= writeWave(dir + "/startup.wav", chime(bells, 22050, 69632, 0.5), 22050);
    return ok;
}

}  // namespace art
