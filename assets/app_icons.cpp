// The three programs' desktop icons at every size.
#include "assets/art.h"

namespace art {

// -*- C++ -*- Included by make_assets.cpp, inside its anonymous namespace.
// The menu and launcher icons: each program's art drawn afresh at every size
// of the icon theme, so a small icon stays crisp and a large one keeps detail.

// The player: the suite's media emblem.
void artZelvoraApp(QPainter& p)
{
    drawEmblem(p, {24, 24}, 21);
}

// The cleaner: its broom on the suite's badge.
void artBrenvikApp(QPainter& p)
{
    drawBadge(p, {24, 24}, 21, QPainterPath());
    p.save();
    p.translate(5.5, 5.5);
    p.scale(37.0 / 32, 37.0 / 32);
    drawBroom(p);
    p.restore();
}

constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// icons/hicolor/<n>x<n>/apps/<id>.png, the layout the icon theme installs as.
bool makeAppIcons(const QString& root)
{
    const struct {
        const char* id;
        void (*art)(QPainter&);
    } apps[] = {
        {"org.zelko.Zelvora", artZelvoraApp},
        {"org.zelko.Brenvik", artBrenvikApp},
        {"org.zelko.Nimbrel", artNimbrel},
    };
    bool ok = true;
    for (int size : kThemeSizes) {
        const QString dir = QStringLiteral("%1/icons/hicolor/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "make_assets: cannot create %s\n", qPrintable(dir));
            return false;
        }
        for (const auto& app : apps)
            ok &= save(desktopIcon(size, app.art), QStringLiteral("%1/%2.png").arg(dir, app.id), Depth::Argb);
    }
    return ok;
}

}  // namespace art
