/*
 * Puts downloaded reports into the configured download folder, and turns paths given by the user
 * into the list of report files to import. saveDownloaded reads the "Download Path" setting and
 * hands the bytes to writeAtomically, which writes a hidden temporary file in that folder, syncs
 * it to disk and renames it over the final name. collect uses hasReportName to pick report files
 * out of folders.
 */
#include "mdreportfile.h"

#include "platform/settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

bool MDReportFile::writeAtomically(const QString &folder, const QString &path, const QByteArray &data, QString *error)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        *error = QStringLiteral("the download folder does not exist");
        return false;
    }
    // The temporary file sits in the target folder so that the rename stays within one file
    // system; Qt replaces the XXXXXX with a unique part.
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".report-XXXXXX.part")));
    if (!temporary.open()) {
        *error = temporary.errorString();
        return false;
    }
    // fsync puts the bytes on disk before the name appears. When Qt gives no reason, the errno
    // text is used instead.
    if (temporary.write(data) != data.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0) {
        *error = temporary.errorString().isEmpty() ? QString::fromLocal8Bit(std::strerror(errno)) : temporary.errorString();
        return false;
    }
    temporary.close();
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The file now lives under path. Without this, the temporary's destructor would remove it; on
    // every earlier return that removal cleans up the temporary.
    temporary.setAutoRemove(false);
    return true;
}

bool MDReportFile::hasReportName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".txt.gz"), Qt::CaseInsensitive);
}

QString MDReportFile::saveDownloaded(const QString &fileName, const QByteArray &data, QString *error)
{
    const QString folder = Settings::stringValue(QStringLiteral("Download Path"));
    const QString path = QDir(folder).filePath(fileName);
    QString reason;
    if (!writeAtomically(folder, path, data, &reason)) {
        *error = QStringLiteral("The report could not be saved to %1: %2").arg(path, reason);
        return QString();
    }
    return path;
}

QStringList MDReportFile::collect(const QStringList &paths)
{
    QStringList files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // Anything that is not a folder, even a missing path, passes through unchanged for the
        // import to judge.
        if (!info.isDir()) {
            files.append(path);
            continue;
        }
        QStringList found;
        // Without QDirIterator::FollowSymlinks, links to folders are not descended into.
        QDirIterator it(path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (hasReportName(it.fileName()))
                found.append(file);
        }
        // Report names carry their day (S_D_<vendor>_<yyyymmdd>): name order is day order.
        found.sort();
        files.append(found);
    }
    return files;
}
