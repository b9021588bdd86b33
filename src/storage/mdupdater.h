#pragma once

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <optional>

// What a schema update came to. When it failed, the database file is as it was before (or as
// the last completed step left it) and `message` says, for the user, what went wrong.
struct MDUpdateResult
{
    enum class Status {
        Current,  // nothing to do, or a database written by a newer release
        Updated,  // steps ran (after a rebuild of a file older than 1.3.9, if it was one)
        Failed,   // the file is locked, unreadable or not a database, or a step could not be written
    };
    Status status = Status::Current;
    QString message;
    // For the user after an update that did more than change the layout (rows set aside);
    // empty otherwise.
    QString notice;

    bool ok() const { return status != Status::Failed; }
};

// Brings a database written by an older release up to the layout and reference data of this one.
// Every step runs in one transaction together with the `schema` row that records it, so a start
// that is killed in the middle of a step leaves the step undone, to be repeated whole next time.
// A file is rebuilt as a pre-1.3.9 one only when it reads as an SQLite database that has no
// `schema` table; a file that is locked by another process, unreadable or not a database at all
// is never touched, and update() answers why.
class MDUpdater
{
public:
    explicit MDUpdater(sqlite3 *db) : m_db(db) {}
    static MDUpdater initWithDatabase(sqlite3 *db) { return MDUpdater(db); }

    MDUpdateResult update();

    // Copies the database file into the backup folder; true when the copy is there afterwards.
    bool backup(const QString &version) const;
    void addSchema(int step, const QString &version) const;
    bool isVersionExists(const QString &version) const;
    static int intFromVersion(const QString &version);
    static QString versionFromInt(int version);

    // The rebuild of a file older than 1.3.9. Every query of the old file must run to its end,
    // or the old file stays as it was and `error` says why.
    bool updateTo139(QString *error = nullptr);
    void updateTo141();
    void updateTo143();
    void updateTo146();
    void updateTo150();
    void updateTo151();
    void updateTo152();
    void updateTo153();
    void updateTo159();
    // The tables of rows set aside, and the stored rows that no import or merge would take now
    // moved into them (MDRowRepair).
    void updateTo161();
    // The tables of the subscription reports and their indexes.
    void updateTo162();
    // The store's review ids and replies, rating counts and storefront country codes.
    void updateTo163();
    // The file is to free its pages incrementally. The full VACUUM that converts it cannot run
    // inside a step's transaction: the maintenance job (Database::compact) converts it later,
    // whenever it finds the file not yet in that mode.
    void updateTo164();
    // The summary tables of the sales rows and the triggers that keep them. Over existing rows
    // they are left Stale, to be filled by the start's rebuild job rather than inside the step.
    void updateTo165();
    // The summary tables per day and per month and country, made from the summaries per day and
    // country, and the table per day and product laid out by product first.
    void updateTo166();
    void updateTo167();

    sqlite3 *db() const { return m_db; }

    // The settings name the software-update mechanism uses for sending the system profile.
    static const char *sendsProfileSetting();

private:
    enum class SchemaTable { Present, Absent, Unreadable };

    // Whether the file positively has a `schema` table; `error` is set when it cannot be told.
    SchemaTable schemaTable(QString *error) const;
    using Step = void (MDUpdater::*)();
    static Step stepFor(int version);
    // Runs one step and its `schema` rows in one write transaction, unless the version is
    // recorded already. Answers an error text when the transaction could not be written.
    std::optional<QString> runStep(int version, Step step);
    // The lines of a resource file; none when it is missing or unreadable.
    static QStringList resourceLines(const QString &name);
    void executeResourceFile(const QString &name) const;
    // Fills `stores`.`country_code` from a tab-separated resource with the columns "id" and
    // "country_code"; a missing resource changes nothing.
    void setStorefrontCodes(const QString &name) const;
    void exec(const char *sql) const;

    sqlite3 *m_db = nullptr;
    qint64 m_setAside = 0;
    QString m_setAsideText;
};
