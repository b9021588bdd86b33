#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;

// A connection for the resource tests. The template is copied into memory first, so a test may
// write to it without touching the built file.
class TestDb
{
public:
    // An in-memory copy of the database file at path; not open when the file cannot be read.
    static TestDb copyOf(const QString &path);
    // The file at path itself, read-only: for what only the file knows (its vacuum mode).
    static TestDb onFile(const QString &path);
    static TestDb empty();

    bool isOpen() const { return m_db != nullptr; }
    // The message of the last failed statement or open, empty after a success.
    QString error() const { return m_error; }

    // Positional parameters: doubles bind as reals, integers as integers, strings as text, an
    // invalid QVariant as NULL. Reals come back as double, integers as qlonglong, NULL invalid.
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {}) const;
    // First column of the first row, invalid when there is none.
    QVariant value(const QString &sql, const QVariantList &params = {}) const;
    bool exec(const QString &sql, const QVariantList &params = {}) const;
    // Runs sql as one statement; false when it fails or holds more than one statement.
    bool execSingle(const QByteArray &sql) const;

private:
    struct Closer
    {
        void operator()(sqlite3 *db) const;
    };
    std::unique_ptr<sqlite3, Closer> m_db;
    mutable QString m_error;
};
