/*
 * Keeps the chosen store service in the settings as its name, read back through fromName.
 */
#include "mdstoreservice.h"

#include "platform/settings.h"

MDStoreService::Kind MDStoreService::current()
{
    Kind kind = Kind::Current;
    // fromName writes kind only on a match, which is why kind starts as Current before the call.
    fromName(Settings::stringValue(settingsKey()), &kind);
    return kind;
}

void MDStoreService::setCurrent(Kind kind)
{
    Settings::setValue(settingsKey(), name(kind));
    Settings::sync();
}

QString MDStoreService::name(Kind kind)
{
    return kind == Kind::Legacy ? QStringLiteral("Legacy") : QStringLiteral("Current");
}

bool MDStoreService::fromName(const QString &name, Kind *kind)
{
    for (const Kind candidate : {Kind::Current, Kind::Legacy}) {
        // The comparison ignores case, so "legacy" and "LEGACY" both give Legacy.
        if (name.compare(MDStoreService::name(candidate), Qt::CaseInsensitive) == 0) {
            *kind = candidate;
            return true;
        }
    }
    return false;
}
