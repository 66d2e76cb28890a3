#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>

#include "toolkit/internal.h"
#include "toolkit/qt_text.h"

namespace tk::detail {

namespace {

struct Alias {
    const char* face;        // as the forms name it
    QStringList installed;   // WenQuanYi faces, best first
};

// The forms name the classic Chinese faces. 宋体 lists pad their columns with
// spaces, so it needs one width for every Latin letter; 新宋体 shows figures
// (the player's length), so its zero must be a plain one, not slashed.
const Alias kAliases[] = {
    {"黑体", {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei"}},
    {"宋体", {"WenQuanYi Zen Hei Mono", "WenQuanYi Micro Hei Mono", "WenQuanYi Zen Hei"}},
    {"新宋体", {"WenQuanYi Micro Hei Mono", "WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei"}},
};

// Each classic face as the installed family that stands for it: the first of
// its list the desktop has; none when it has none of them.
QHash<QString, QString> resolveAliases()
{
    QHash<QString, QString> families;
    for (const auto& alias : kAliases)
        for (const QString& installed : alias.installed)
            if (QFontDatabase::hasFamily(installed)) {
                families.insert(QString::fromUtf8(alias.face), installed);
                break;
            }
    return families;
}

}  // namespace

QString installedFamily(const std::string& face)
{
    // Asked for by a name no face has, Qt has fontconfig sort every face on
    // the desktop for fallbacks, per name and script, and again for each
    // substitute: the player's first frame waited on ten such sorts. Asked
    // for by an installed family, Qt sorts none.
    static const QHash<QString, QString> families = resolveAliases();
    const QString named = qs(face);
    return families.value(named, named);
}

void installUnhintedFont()
{
    // The desktop's light hinting first measures each face's blue zones on
    // dozens of glyphs spread over the file: 4 MB of the two WenQuanYi files
    // read in before the first frame. The skin's small text is drawn from the
    // faces' own bitmaps, and the large figures look the same unhinted.
    QFont base = QGuiApplication::font();
    base.setHintingPreference(QFont::PreferNoHinting);
    QGuiApplication::setFont(base);
}

Font windowFont(const Font& named)
{
    // The classic 12-pixel 宋体, as the forms were drawn for; a window's
    // controls inherit it. It also keeps the Latin face, and the Chinese one
    // it would fall back on, out of a window that shows no Latin-only text.
    Font font = named;
    if (font.family.empty()) font.family = "宋体";
    if (font.pixelHeight <= 0) font.pixelHeight = 12;
    return font;
}

}  // namespace tk::detail
