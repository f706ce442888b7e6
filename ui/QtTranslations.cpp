#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// The one part that depends on the platform: on Linux, Qt's own folder, which the distribution's
// translations package fills; on Windows, the copy built into the program, which is one file alone.
QString QtTranslationsFolder() {
#ifdef Q_OS_WIN
    return QStringLiteral(":/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

bool LoadQtTranslations(const QString& folder) {
    // The application owns the translator, so it lasts as long as anything can be shown.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
