#include "mdtranslations.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// Owned here so a second install replaces the first; the application keeps raw pointers.
std::unique_ptr<QTranslator> &appTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator> &englishTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator> &qtTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

void replace(std::unique_ptr<QTranslator> &slot, std::unique_ptr<QTranslator> translator)
{
    if (slot)
        QCoreApplication::removeTranslator(slot.get());
    slot = std::move(translator);
    if (slot)
        QCoreApplication::installTranslator(slot.get());
}

} // namespace

QStringList MDTranslations::folders()
{
    QStringList folders;
    for (const QString &folder : Paths::resourceFolders())
        folders << QDir(folder).filePath(QStringLiteral("translations"));
    return folders;
}

bool MDTranslations::install(const QLocale &locale)
{
    // The sources' English names a count as "%n star(s)": its singular and plural come from
    // mardel_en.qm, installed first so that any other language's own forms come before it.
    std::unique_ptr<QTranslator> english;
    for (const QString &folder : folders()) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral("mardel_en"), folder)) {
            english = std::move(translator);
            break;
        }
    }
    replace(appTranslator(), nullptr);
    replace(englishTranslator(), std::move(english));

    std::unique_ptr<QTranslator> own;
    for (const QString &folder : folders()) {
        auto translator = std::make_unique<QTranslator>();
        // Tries each of the locale's UI languages ("de-DE", "de", ...) in turn.
        if (translator->load(locale, QStringLiteral("mardel"), QStringLiteral("_"), folder)) {
            own = std::move(translator);
            break;
        }
    }
    const bool found = own != nullptr;
    replace(appTranslator(), std::move(own));

    // Qt's own texts only along with ours: an English window keeps Qt's English buttons.
    std::unique_ptr<QTranslator> qt;
    if (found) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qt = std::move(translator);
    }
    replace(qtTranslator(), std::move(qt));
    return found;
}

bool MDTranslations::installFile(const QString &qmPath)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(qmPath))
        return false;
    replace(appTranslator(), std::move(translator));
    return true;
}

void MDTranslations::remove()
{
    replace(appTranslator(), nullptr);
    replace(englishTranslator(), nullptr);
    replace(qtTranslator(), nullptr);
}
