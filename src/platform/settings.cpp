#include "settings.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <memory>

namespace {

QMutex &storeMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<QSettings> &storeInstance()
{
    static std::unique_ptr<QSettings> instance;
    return instance;
}

// Caller holds storeMutex().
QSettings &store()
{
    auto &instance = storeInstance();
    if (!instance)
        instance = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                               QStringLiteral("Mardel"), QStringLiteral("Mardel"));
    return *instance;
}

} // namespace

QVariant Settings::value(const QString &name)
{
    QMutexLocker lock(&storeMutex());
    return store().value(name);
}

bool Settings::contains(const QString &name)
{
    QMutexLocker lock(&storeMutex());
    return store().contains(name);
}

void Settings::setValue(const QString &name, const QVariant &value)
{
    QMutexLocker lock(&storeMutex());
    store().setValue(name, value);
}

void Settings::remove(const QString &name)
{
    QMutexLocker lock(&storeMutex());
    store().remove(name);
}

QStringList Settings::names()
{
    QMutexLocker lock(&storeMutex());
    QSettings &s = store();
    QStringList result = s.childKeys();
    result += s.childGroups();
    return result;
}

void Settings::sync()
{
    QMutexLocker lock(&storeMutex());
    store().sync();
}

bool Settings::boolValue(const QString &name, bool fallback)
{
    const QVariant v = value(name);
    return v.isValid() ? v.toBool() : fallback;
}

int Settings::intValue(const QString &name, int fallback)
{
    const QVariant v = value(name);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const int result = v.toInt(&ok);
    return ok ? result : fallback;
}

QString Settings::stringValue(const QString &name, const QString &fallback)
{
    const QVariant v = value(name);
    return v.isValid() ? v.toString() : fallback;
}

QVariantMap Settings::mapValue(const QString &name)
{
    return value(name).toMap();
}

QVariantList Settings::listValue(const QString &name)
{
    return value(name).toList();
}

void Settings::reset()
{
    QMutexLocker lock(&storeMutex());
    if (auto &instance = storeInstance()) {
        instance->sync();
        instance.reset();
    }
}
