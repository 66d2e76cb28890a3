// The drawing kit: canvases, fonts, gradients and saving.
#include "assets/art.h"

namespace art {

// ============================================================ shared kit
// Everything in this section is program-neutral: a skin is a palette plus a
// layout, and each program's section below only says where things go.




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


bool save(const QImage& img, const QString& path, Depth depth)
{
    const auto format = depth == Depth::Rgb ? QImage::Format_RGB888 : QImage::Format_ARGB32;
    if (img.convertToFormat(format).save(path, "PNG"))
        return true;
    std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
    return false;
}

QFont font(const QStringList& families, int px, bool bold, bool italic)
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

}  // namespace art
