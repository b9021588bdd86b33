#pragma once

// The defaults of the settings table, registered once per start before anything reads a setting.
namespace SettingsDefaults {

// Stores the default of every setting that has no value yet (a present value is never
// overwritten), then writes the store to disk.
void registerDefaults();

} // namespace SettingsDefaults
