#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

#include "toolkit/internal.h"

namespace tk::detail {

// The programs speak Chinese whatever the user's locale, and so do Qt's own
// dialogs, buttons and messages. Without the catalogue they stay in English.
void installQtTranslations()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    QCoreApplication::installTranslator(translator.get());
    translator.release()->setParent(QCoreApplication::instance());  // lives as long as the application
}

}  // namespace tk::detail
