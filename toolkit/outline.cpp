/*
 * Works out a window's shape from a picture: the window's rectangle minus the areas of the cut
 * colour that touch a visible corner. outlineOf floods from the four corners through fillFrom,
 * which marks pixels in one shared bitmap, then takes the marked runs out of the region row by
 * row. Pixels of the cut colour closed in by other colours stay part of the window.
 */
#include <QImage>
#include <QRegion>

#include <vector>

#include "toolkit/internal.h"

namespace tk::detail {

namespace {

// Marks the pixels of colour `cut` connected to (x, y), four ways.
void fillFrom(const QImage& img, int x, int y, QRgb cut, std::vector<bool>& out)
{
    const int w = img.width(), h = img.height();
    std::vector<QPoint> todo{{x, y}};
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h) continue;
        const size_t i = static_cast<size_t>(p.y()) * static_cast<size_t>(w) + static_cast<size_t>(p.x());
        // A marked pixel is not expanded again; this ends the loop, and a corner an earlier flood
        // has reached costs one step.
        if (out[i] || img.pixel(p) != cut) continue;
        out[i] = true;
        todo.push_back({p.x() + 1, p.y()});
        todo.push_back({p.x() - 1, p.y()});
        todo.push_back({p.x(), p.y() + 1});
        todo.push_back({p.x(), p.y() - 1});
    }
}

}  // namespace

QRegion outlineOf(const QImage& picture, QSize window, QColor cut)
{
    const QRegion whole(0, 0, window.width(), window.height());
    if (picture.isNull() || window.isEmpty()) return whole;
    // Pixels of this format read back with alpha 255, as does the opaque value of rgb(), so
    // fillFrom's equality test compares colour alone.
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb colour = cut.rgb();
    const int pw = img.width(), ph = img.height();
    std::vector<bool> cutAway(static_cast<size_t>(pw) * static_cast<size_t>(ph), false);
    // The corners of what the window shows of the picture.
    const int right = std::min(pw, window.width()) - 1, bottom = std::min(ph, window.height()) - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        fillFrom(img, corner.x(), corner.y(), colour, cutAway);

    QRegion outline = whole;
    for (int y = 0; y < window.height(); ++y) {
        // Rows below the picture repeat its last one: with 100 picture rows in a window of 120,
        // bottom is 99 and rows 100 to 119 read row 99.
        const int py = std::min(y, bottom);
        // Runs of cut pixels along the row, past the picture's edge as at its last column.
        int x = 0;
        while (x < window.width()) {
            auto isCut = [&](int at) {
                const int px = std::min(at, right);
                return cutAway[static_cast<size_t>(py) * static_cast<size_t>(pw) + static_cast<size_t>(px)];
            };
            if (!isCut(x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < window.width() && isCut(x)) ++x;
            outline -= QRegion(start, y, x - start, 1);
        }
    }
    return outline;
}

}  // namespace tk::detail
