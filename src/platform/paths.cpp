#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Paths {

QString dataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Mardel"));
}

QString downloadsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}

QStringList resourceFolders()
{
    QStringList folders;
    if (qEnvironmentVariableIsSet("MARDEL_RESOURCES_DIR"))
        folders << qEnvironmentVariable("MARDEL_RESOURCES_DIR");
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        folders << appDir + QStringLiteral("/resources")
                << appDir + QStringLiteral("/../share/mardel");
    }
    folders << QStringLiteral(MARDEL_RESOURCE_INSTALL_DIR) << QStringLiteral(MARDEL_RESOURCE_BUILD_DIR);
    return folders;
}

QString resource(const QString &name)
{
    for (const QString &folder : resourceFolders()) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}

} // namespace Paths
