#pragma once

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>

// Writes at path a database as releases before 1.6.4 left it: the template's tables and rows,
// without the incremental-vacuum mode and without the 1.6.4 row. Then runs fill on it (rows, or
// a table dropped to leave free pages). Answers an error text, empty on success.
inline QString writePre164Database(const QString &path, const char *fill = nullptr)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    if (!QFile::copy(Paths::resource(QStringLiteral("Database.sqlite")), path))
        return QStringLiteral("cannot copy the template");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open the copy");
    }
    char *message = nullptr;
    QString error;
    if (sqlite3_exec(db, "DELETE FROM schema WHERE id = 17; PRAGMA auto_vacuum = NONE; VACUUM;", nullptr, nullptr,
                     &message) != SQLITE_OK
        || (fill && sqlite3_exec(db, fill, nullptr, nullptr, &message) != SQLITE_OK))
        error = QString::fromUtf8(message ? message : "cannot write the copy");
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}
