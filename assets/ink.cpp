// Ink: glyphs and lettering drawn white on a clear layer, then tinted and lit.
#include "assets/art.h"

namespace art {

// ------------------------------------------------------------ ink
// Glyphs and lettering are first drawn as white "ink" on a clear layer of the
// target's size, then shaded: glow, drop shadow, gradient fill. Paths and
// hinted text get the same treatment that way.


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

}  // namespace art
