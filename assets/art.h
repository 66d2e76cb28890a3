// What the pieces of make_assets share: the palette and button types, the
// drawing kit, and each program's entry point. Private to assets/.
#pragma once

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

namespace art {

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

// The toolkit and the tray want plain 24-bit pictures; only icons that sit on
// a themed push button keep their alpha.
enum class Depth { Rgb, Argb };

inline const QStringList kLatin{"DejaVu Sans", "WenQuanYi Micro Hei"};

inline const QStringList kHan{"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "DejaVu Sans"};

struct InkStyle {
    QColor top, bottom;
    QColor shadow;
    QPoint shadowOffset{0, 1};
    QColor glow;
    int glowRadius = 0;
    qreal glowGain = 1.6;
    QColor outline;  // a hairline halo that keeps ink apart from a bright face
};

// What a button shows, drawn as ink into a face-sized box.
using Content = std::function<void(QPainter&, const QRectF&)>;

enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };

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

// Lettering with a soft halo; each run may have its own fill.
struct Run {
    QString text;
    QFont font;
    QColor top, bottom;
    qreal before = 0;  // extra space ahead of the run
};

struct Bell {
    double freq, start, gain, decay;
};

struct Material {
    QColor light, dark, line;
};

inline const Material kSteel{QColor(236, 242, 250), QColor(112, 130, 158), QColor(34, 46, 68)};

inline const Material kSteelShade{QColor(170, 184, 206), QColor(70, 86, 112), QColor(34, 46, 68)};

inline const Material kGunmetal{QColor(112, 128, 152), QColor(26, 34, 50), QColor(10, 14, 24)};

inline const Material kPaper{QColor(255, 255, 255), QColor(206, 220, 238), QColor(56, 72, 100)};

inline const Material kLeaf{QColor(150, 236, 96), QColor(30, 140, 30), QColor(8, 62, 14)};

inline const Material kAmber{QColor(255, 214, 110), QColor(226, 110, 10), QColor(104, 44, 0)};

inline const Material kWood{QColor(236, 168, 96), QColor(140, 70, 24), QColor(66, 30, 8)};

inline const Material kSignal{QColor(255, 120, 104), QColor(170, 8, 12), QColor(84, 0, 4)};

// A ribbed metal bin, seen from the front; with no lid its mouth is open.
struct Bin {
    QPainterPath body, mouth;
};

const char* stateName(State s);
QImage canvas(QSize size, const QColor& fill);
void smooth(QPainter& p);
bool save(const QImage& img, const QString& path, Depth depth = Depth::Rgb);
QFont font(const QStringList& families, int px, bool bold = false, bool italic = false);
QPainterPath roundedRect(const QRectF& r, qreal radius);
QLinearGradient vertical(const QRectF& r, std::initializer_list<std::pair<qreal, QColor>> stops);
QImage inkLayer(QSize size, const std::function<void(QPainter&)>& draw);
QImage tinted(const QImage& ink, const QBrush& brush);
QImage glowOf(const QImage& ink, const QColor& colour, int radius, qreal gain);
void applyInk(QPainter& p, const QImage& ink, const QRectF& span, const InkStyle& s);
QPainterPath place(const QPainterPath& glyph, const QPointF& centre);
QPainterPath polygon(std::initializer_list<QPointF> points);
QPainterPath rects(std::initializer_list<QRectF> parts);
QPainterPath glyphPlay();
QPainterPath glyphPause();
QPainterPath glyphStop();
QPainterPath glyphEject();
QPainterPath glyphMinimise();
QPainterPath glyphTriangleDown();
QPainterPath glyphTriangleLeft();
QPainterPath glyphTriangleRight();
QPainterPath glyphClose();
QPainterPath glyphFullscreen();
QPainterPath glyphRestore();
QPainterPath glyphSpeaker();
QPainterPath glyphWrench();
QPainterPath glyphNote();
Content shape(QPainterPath (*make)(), QPointF nudge = {});
Content words(const QString& text, const QFont& f, QPainterPath (*icon)() = nullptr);
void drawRivet(QPainter& p, const QPointF& c, qreal r);
void drawWell(QPainter& p, const QRectF& r, qreal radius, const QBrush& fill);
void drawGroove(QPainter& p, qreal x0, qreal x1, int y);
void paintLcd(QPainter& p, const QRectF& screen, const QRect& area, const Palette& pal);
void drawPanel(QPainter& p, const QRect& area, const Palette& pal, int studs = AllCorners);
void drawPlate(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom);
void drawFace(QPainter& p, const QRectF& r, State state, const FaceColours& c, qreal radius);
InkStyle inkFor(State state, const Palette& pal, const QColor& glow);
Button button(const QString& role, QRect control, QRect face, QSize size, QSize hoverSize,
              Content normal, Content hover);
bool writeButton(const QString& dir, const QImage& panel, const Button& b, const Palette& pal);
Button closeButton(QRect control, QRect face);
void drawLettering(QPainter& p, QSize size, QPointF baseline, const std::vector<Run>& runs,
                   const QColor& glow, int glowRadius, const QColor& shadow);
void drawGrip(QPainter& p, QPointF centre, qreal width);
void drawBadge(QPainter& p, QPointF c, qreal r, const QPainterPath& mark);
void drawEmblem(QPainter& p, QPointF c, qreal r);
bool writeWave(const QString& path, const std::vector<int16_t>& samples, int rate, int channels = 1);
std::vector<double> ring(const std::vector<Bell>& bells, int rate, int count);
void fadeOut(std::vector<double>& mix, int fade);
std::vector<int16_t> toPcm(const std::vector<double>& mix, double peak);
std::vector<int16_t> chime(const std::vector<Bell>& bells, int rate, int count, double peak);
void drawGlossy(QPainter& p, const QPainterPath& shape, const Material& m, qreal line = 1.2);
QPainterPath strokeOf(const QPainterPath& centreLine, qreal width, Qt::PenCapStyle cap = Qt::RoundCap);
QPainterPath letters(const QString& text, const QStringList& families, qreal h, QPointF c);
QPainterPath tickShape(qreal width);
void drawTick(QPainter& p, QPointF topLeft, qreal scale = 1);
QPainterPath arrowHead(QPointF end, QPointF dir, qreal length, qreal width);
QPainterPath arcArrow(const QRectF& ellipse, qreal start, qreal sweep, qreal width, qreal head);
void drawDocument(QPainter& p, const QRectF& r);
Bin binShape(const QRectF& r);
void drawBinBack(QPainter& p, const QRectF& r);
void drawBinFront(QPainter& p, const QRectF& r, bool lid);
void drawCheckBox(QPainter& p, const QRectF& r, bool ticked);
QImage desktopIcon(int size, const std::function<void(QPainter&)>& art);

// The player's palette; the other programs start from it.
extern const Palette kZelvora;

// Each program's art, written below `root`; false when a file could not be written.
bool makeZelvora(const QString& root);
bool makeBrenvik(const QString& root);
bool makeNimbrel(const QString& root);
bool makeAppIcons(const QString& root);
// Program art that the desktop icons draw again.
void drawBroom(QPainter& p);
void artNimbrel(QPainter& p);

}  // namespace art
