/*
 * Sets the default locale to Chinese (China), installs Qt's own qtbase Chinese translations once,
 * then applies the font substitutions and the default form font.
 */
#include "chinesedesktop.h"

#include "fontsubst.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtDebug>

namespace {
QTranslator* g_qtTranslator = nullptr;
}

void InstallChineseDesktop()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);

    // A second call loads no second translator, but it still resets the locale and the fonts.
    if (!g_qtTranslator) {
        auto* translator = new QTranslator(qApp);
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator)) {
            g_qtTranslator = translator;
        } else {
            qWarning() << "Qt's Chinese translations (qtbase_zh_CN.qm) were not found in" << folder;
            // A failed load leaves the pointer null, so the next call tries again.
            delete translator;
        }
    }

    InstallFontSubstitutions();
    QApplication::setFont(DefaultFormFont());
}

bool QtChineseTranslationsLoaded()
{
    return g_qtTranslator != nullptr;
}
