/*
 * Stores a value for each listed setting that has none yet, leaving present values alone, then
 * writes the store to disk so that later reads find every default.
 */
#include "settingsdefaults.h"

#include "paths.h"
#include "settings.h"

namespace SettingsDefaults {

void registerDefaults()
{
    // Testing contains() first keeps a stored value even when it is false, 0 or an empty string.
    const auto setDefault = [](const char *name, const QVariant &value) {
        const QString key = QString::fromLatin1(name);
        if (!Settings::contains(key))
            Settings::setValue(key, value);
    };
    setDefault("Download Path", Paths::downloadsFolder());
    setDefault("Download On Startup", false);
    setDefault("Check Ranks On Startup", false);
    setDefault("Check Reports Every", 0);
    setDefault("Update Ranks Every", 0);
    // "Currency" stays absent and reads as 0 (US dollars).
    setDefault("Translate To", 11);
    setDefault("Sync Folder", QString());
    Settings::sync();
}

} // namespace SettingsDefaults
