#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The per-user settings store ("~/.config/Mardel/Mardel.conf").
// Every call is safe from any thread; an absent name reads as an invalid QVariant.
class Settings
{
public:
    static QVariant value(const QString &name);
    static bool contains(const QString &name);
    static void setValue(const QString &name, const QVariant &value);
    static void remove(const QString &name);
    // Names of the application's own settings (top-level names, as written).
    static QStringList names();
    // Writes pending changes to disk.
    static void sync();

    // Typed reads with the defaults absent settings read as.
    static bool boolValue(const QString &name, bool fallback = false);
    static int intValue(const QString &name, int fallback = 0);
    static QString stringValue(const QString &name, const QString &fallback = QString());
    static QVariantMap mapValue(const QString &name);
    static QVariantList listValue(const QString &name);

    // Drops the cached store so the next call re-reads the file (tests that change the home folder).
    static void reset();
};
