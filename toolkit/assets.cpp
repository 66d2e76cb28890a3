// The artwork and sounds the programs name by their place under assets/.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

#include "platform/sound.h"
#include "toolkit/internal.h"

namespace tk {

namespace {

bool soundsEnabled = true;

}  // namespace

std::string assetPath(const std::string& asset)
{
    static const std::string root = [] {
        if (const char* env = std::getenv("ZELKO_ASSETS")) return std::string(env);
        // Beside the program in the build tree; under share/ once installed,
        // wherever the install was moved to.
        if (QCoreApplication::instance()) {
            const QString bin = QCoreApplication::applicationDirPath();
            for (const QString& folder : {bin + QStringLiteral("/assets"),
                                          bin + QStringLiteral("/" ZELKO_INSTALLED_ASSET_DIR)})
                if (QFileInfo(folder).isDir()) return QDir::cleanPath(folder).toStdString();
        }
        return std::string(ZELKO_DEFAULT_ASSET_DIR);
    }();
    return root + "/" + asset;
}

void playWindowSound(const std::string& asset)
{
    if (!soundsEnabled) return;
    platform::playWaveFile(assetPath(asset));
}

void setSoundsEnabled(bool on)
{
    soundsEnabled = on;
}

}  // namespace tk
