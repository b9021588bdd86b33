/*
 * Holds one chart category, either loaded by initWithPrimaryKey or built with the setters; unlike
 * MDApplication it keeps no database connection.
 */
#pragma once

#include <QString>

#include <sqlite3.h>

// A chart category. `type` 1 or 3 marks games, 2 or 3 the Mac App Store.
class MDCategory
{
public:
    MDCategory() = default;
    static MDCategory initWithPrimaryKey(qint64 key, sqlite3 *db);

    qint64 identifier() const { return m_identifier; }
    void setIdentifier(qint64 identifier) { m_identifier = identifier; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    qint64 genre() const { return m_genre; }
    void setGenre(qint64 genre) { m_genre = genre; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }

private:
    qint64 m_identifier = -1;
    QString m_name;
    qint64 m_genre = 0;
    // Stays 0 when no row matched, which by the class comment marks neither a game nor the Mac App
    // Store.
    int m_type = 0;
};
