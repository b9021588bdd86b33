/*
 * Keeps the user's chosen applications, categories or storefronts for one Kind as a map in the
 * settings, keyed by the identifier written as decimal text. The constructor and every setSelected
 * reload the map and keep only the entries whose value is true. setSelected changes the stored map
 * under a process-wide lock and syncs before and after, so writes from other processes are kept.
 * rows and numberOfRows walk the reference data for the Kind and mark each row from the cached
 * map.
 */
#include "mdselection.h"

#include "mdreviewsource.h"
#include "mdstoreservice.h"

#include "data/mdreferencedata.h"
#include "platform/settings.h"
#include "storage/mdcategory.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Read-change-write of one map must not interleave between two threads of the process.
QMutex &selectionLock()
{
    static QMutex lock;
    return lock;
}

QString identifierKey(qint64 identifier)
{
    return QString::number(identifier);
}

} // namespace

MDSelection::MDSelection(Kind kind)
    : m_kind(kind)
{
    initialization();
}

QString MDSelection::settingsKey(Kind kind)
{
    switch (kind) {
    case Kind::Apps:
        return QStringLiteral("Selected Apps");
    case Kind::Tops:
        return QStringLiteral("Selected Tops");
    case Kind::Stores:
        return QStringLiteral("Selected Stores");
    }
    return QString();
}

QVariantMap MDSelection::storedSelection(Kind kind)
{
    QVariantMap chosen;
    const QVariantMap stored = Settings::mapValue(settingsKey(kind));
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Entries stored as false are dropped, so the cache holds only chosen identifiers.
        if (it.value().toBool())
            chosen.insert(it.key(), true);
    }
    return chosen;
}

void MDSelection::initialization()
{
    m_selection = storedSelection(m_kind);
}

bool MDSelection::isSelected(qint64 identifier) const
{
    // An identifier missing from the map gives an invalid value, which reads as false.
    return m_selection.value(identifierKey(identifier)).toBool();
}

void MDSelection::setSelected(qint64 identifier, bool selected)
{
    // The lock orders threads within this process; the syncs around the write cover other
    // processes.
    const QMutexLocker lock(&selectionLock());
    // Pick up what another process wrote since this one last read the file.
    Settings::sync();
    QVariantMap stored = Settings::mapValue(key());
    if (selected)
        stored.insert(identifierKey(identifier), true);
    else
        stored.remove(identifierKey(identifier));
    Settings::setValue(key(), stored);
    Settings::sync();
    // The cache is rebuilt from the settings just written, so it also picks up other processes'
    // choices.
    m_selection = storedSelection(m_kind);
}

QString MDSelection::titleForCategory(const MDCategory &category)
{
    // Types 1 and 3 get the Games prefix; with storeForCategory, a type 3 category named Puzzle
    // becomes "Games - Puzzle" under the Mac App Store.
    if (category.type() == 1 || category.type() == 3)
        return QStringLiteral("Games - %1").arg(category.name());
    return category.name();
}

QString MDSelection::storeForCategory(const MDCategory &category)
{
    return category.type() == 2 || category.type() == 3 ? QStringLiteral("Mac App Store")
                                                        : QStringLiteral("App Store");
}

QList<MDSelection::Row> MDSelection::rows(const MDReferenceData &references) const
{
    QList<Row> rows;
    switch (m_kind) {
    case Kind::Apps: {
        const bool legacy = MDStoreService::current() == MDStoreService::Kind::Legacy;
        // The API key accounts are read once for all applications; with the legacy service they
        // are not read at all.
        const QList<MDApiKeyAccount> accounts = legacy ? QList<MDApiKeyAccount>() : MDApiKeyAccounts::accounts();
        for (const MDApplication &application : references.applications()) {
            const QString source = legacy ? QStringLiteral("Store review page (legacy)")
                                          : MDReviewSource::describe(MDReviewSource::forApplication(application, accounts));
            // Applications carry no store column; the source column says where their reviews come
            // from.
            rows.append(Row{application.identifier(), application.name(), QString(), source, isSelected(application.identifier())});
        }
        break;
    }
    case Kind::Tops:
        for (const MDCategory &category : references.categories())
            rows.append(Row{category.identifier(), titleForCategory(category), storeForCategory(category), QString(),
                            isSelected(category.identifier())});
        break;
    case Kind::Stores:
        for (const MDStore &store : references.stores())
            rows.append(Row{store.identifier(), store.name(), QString(), QString(), isSelected(store.identifier())});
        break;
    }
    return rows;
}

int MDSelection::numberOfRows(const MDReferenceData &references) const
{
    switch (m_kind) {
    case Kind::Apps:
        // These counts are the same lists rows() walks, so they match its length.
        return int(references.applications().size());
    case Kind::Tops:
        return int(references.categories().size());
    case Kind::Stores:
        return int(references.stores().size());
    }
    return 0;
}
