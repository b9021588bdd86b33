#pragma once

#include <QString>

// A private home for tests: XDG data, config and cache folders (and HOME) inside a temporary
// directory, so that no test ever reads or writes the user's own files.
namespace TestHome {

// Called once by the test main before the application object exists.
void installProcessHome();
// The process's temporary home folder.
QString root();
// Empties the data and config folders and drops cached settings, so that a test starts as on a
// first start. Closes the shared database if the storage layer registered a closer.
void reset();
// Lets a layer register what must be closed before the folders are wiped (the database).
void setResetHook(void (*hook)());
// Full path of a fixture file below tests/.
QString fixture(const QString &relativePath);

} // namespace TestHome
