#pragma once

#include <QString>

#include <sqlite3.h>

// Brings a database written by an older release up to the layout and reference data of this one.
// Every step runs in one transaction together with the `schema` row that records it, so a start
// that is killed in the middle of a step leaves the step undone, to be repeated whole next time.
class MDUpdater
{
public:
    explicit MDUpdater(sqlite3 *db) : m_db(db) {}
    static MDUpdater initWithDatabase(sqlite3 *db) { return MDUpdater(db); }

    void update();

    void backup(const QString &version) const;
    void addSchema(int step, const QString &version) const;
    bool isVersionExists(const QString &version) const;
    static int intFromVersion(const QString &version);
    static QString versionFromInt(int version);

    void updateTo139();
    void updateTo141();
    void updateTo143();
    void updateTo146();
    void updateTo150();
    void updateTo151();
    void updateTo152();
    void updateTo153();
    void updateTo159();

    sqlite3 *db() const { return m_db; }

    // The settings name the software-update mechanism uses for sending the system profile.
    static const char *sendsProfileSetting();

private:
    // Runs one step inside a transaction; returns false when no such step exists.
    bool runStep(int version);
    void executeResourceFile(const QString &name) const;
    void exec(const char *sql) const;

    sqlite3 *m_db = nullptr;
};
