#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

// The window's language: the translation of the application and Qt's own (the standard buttons
// and dialogs) for a locale, installed on the running application. English, the language of the
// sources, needs only the singular and plural forms of its counts (mardel_en.qm). Install
// before anything that formats text is built.
class MDTranslations
{
public:
    // Installs English's counts (mardel_en.qm), then the translations that match the locale's UI
    // languages (QLocale::system() by default): the first match of mardel_LANG.qm among the resource folders' "translations",
    // and qtbase_LANG.qm from Qt's translations folder. Answers whether the application's own
    // was found. Replaces what an earlier call installed.
    static bool install(const QLocale &locale = QLocale::system());
    // Installs the application's translation from one .qm file (a test's own build); answers
    // whether it loaded.
    static bool installFile(const QString &qmPath);
    // Removes what install() or installFile() installed: the sources' English again.
    static void remove();

    // Where install() looks for mardel_LANG.qm, in order.
    static QStringList folders();
};
