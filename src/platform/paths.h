#pragma once

#include <QString>
#include <QStringList>

// Folders and resources of the application.
namespace Paths {

// "~/.local/share/Mardel" (the generic data location, then "Mardel"); not created here.
QString dataFolder();
// The user's downloads folder.
QString downloadsFolder();
// Full path of a bundled resource ("Database.sqlite", "Tiers.v3", "Tiers.v4", ...), or empty
// when none is found. Looks in $MARDEL_RESOURCES_DIR, beside the binary, in the installed
// share folder and in the build tree, in that order.
QString resource(const QString &name);
// The folders resource() looks in, in its order.
QStringList resourceFolders();

} // namespace Paths
