#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

// What a database holds, in the terms the kill tests compare: rows per report day and a digest
// of every row of the tables that carry the seller's figures.
struct KillFigures
{
    QMap<QString, qint64> rowsPerDay;
    QByteArray digest;
    bool operator==(const KillFigures &other) const = default;
};

// One operation of mardel-cli that must survive SIGKILL at any moment. The driver runs it once
// uninterrupted for the reference figures, then again and again, killed at random moments.
class KillScenario
{
public:
    virtual ~KillScenario() = default;
    virtual QString name() const = 0;
    // Writes the starting state into the private home (its data folder, settings, inputs).
    // Called before every run; returns an error text, empty on success.
    virtual QString prepare(const QString &home) = 0;
    virtual QStringList arguments(const QString &home) const = 0;
    // Checks what a killed run left behind against the reference; an error text, empty when
    // the state is sound. The default checks the database's integrity and that each report day
    // has either none or all of its rows.
    virtual QString checkInterrupted(const QString &home, const KillFigures &reference) const;
    // The figures of the database in home; error set when they cannot be read.
    virtual KillFigures figures(const QString &home, QString *error) const;

    // Helpers for the scenarios.
    static QString databasePath(const QString &home);
    // "ok", or what PRAGMA integrity_check (or the open) reported.
    static QString integrity(const QString &path);
    // Empty when the summary tables of the file are not current, or equal to its rows.
    static QString summariesAgree(const QString &path);
    // Rows of a query joined into text; empty and error set when it fails.
    static QStringList rows(sqlite3 *db, const QString &sql, QString *error);

protected:
    // Rows per day, and the digest when asked for, of the database in home or of the file at path.
    KillFigures readFigures(const QString &home, bool withDigest, QString *error) const;
    KillFigures readFiguresAt(const QString &path, bool withDigest, QString *error) const;
    // Queries whose rows make up the digest (each with an ORDER BY over all its columns).
    virtual QStringList digestQueries() const;
    // (day, count) rows of the sales table.
    virtual QString rowsPerDayQuery(sqlite3 *db) const;
};

struct KillRunOptions
{
    QString cliPath;
    QString workFolder;        // scratch space, one home per run below it
    int kills = 5;             // runs to kill (runs that end first are not counted)
    quint32 seed = 1;
    // Called with a line of progress (one per kill) when set.
    std::function<void(const QString &)> log;
};

struct KillRunResult
{
    int kills = 0;             // runs that were still going when killed
    int finishedEarly = 0;     // runs that ended before their kill moment
    qint64 referenceMs = 0;    // length of the uninterrupted run
    QStringList failures;      // one line per fault found, with the seed and kill moment
    bool ok() const { return failures.isEmpty(); }
};

// Runs mardel-cli to its end in the private home (data, settings, cache and temporary folders
// below it, no address outside this machine); its exit status, -1 when it crashed. Output gets
// what it wrote to standard output and standard error, or standard output only when errorOutput
// is given for standard error.
int runCli(const QString &cliPath, const QString &home, const QStringList &arguments, QString *output = nullptr,
           QString *errorOutput = nullptr);

// Runs scenario killed `options.kills` times at seeded random moments. After each kill: the
// scenario's own check, then a second uninterrupted run whose figures must equal the reference.
KillRunResult runKillTest(KillScenario &scenario, const KillRunOptions &options);
