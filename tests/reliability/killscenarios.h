#pragma once

#include "killdriver.h"

// mardel-cli import of every report file of a folder into a new database.
class ImportKillScenario : public KillScenario
{
public:
    explicit ImportKillScenario(const QString &reportFolder);
    QString name() const override { return QStringLiteral("import"); }
    QString prepare(const QString &home) override;
    QStringList arguments(const QString &home) const override;

private:
    QStringList m_files;
};

// The first command on a database as a release before 1.3.9 left it: the updater backs the file
// up and rebuilds it in the current layout, with every sale, rank and account.
class UpdateKillScenario : public KillScenario
{
public:
    // days × salesPerDay rows in the old file.
    UpdateKillScenario(int days, int salesPerDay);
    QString name() const override { return QStringLiteral("update"); }
    QString prepare(const QString &home) override;
    QStringList arguments(const QString &home) const override;
    QString checkInterrupted(const QString &home, const KillFigures &reference) const override;

protected:
    QStringList digestQueries() const override;
    QString rowsPerDayQuery(sqlite3 *db) const override;

private:
    int m_days;
    int m_salesPerDay;
    QString m_pristine; // the old file, written once and copied into each home
};

// mardel-cli sync through a folder that holds another machine's copy ("Database.mardel"): every
// report day of a folder with reviews, ratings and ranks, merged into a local database that holds
// the first days only, with store data of its own. The merged database is written back to the
// folder.
class MergeKillScenario : public KillScenario
{
public:
    // The peer imported every report of reportFolder; the local database its first localDays.
    MergeKillScenario(const QString &cliPath, const QString &sampledata, const QString &reportFolder, int localDays);
    QString name() const override { return QStringLiteral("merge"); }
    QString prepare(const QString &home) override;
    QStringList arguments(const QString &home) const override;
    // Besides the local database: the shared copy is always a whole database with every day, and
    // the folder holds nothing else (no half-written file for the sync client to spread).
    QString checkInterrupted(const QString &home, const KillFigures &reference) const override;
    // The local database's figures and the shared copy's digest.
    KillFigures figures(const QString &home, QString *error) const override;
    // The local database's figures alone: every table the merge writes.
    KillFigures localFigures(const QString &home, QString *error) const { return readFigures(home, true, error); }

    static QString syncFolder(const QString &home);
    static QString sharedCopy(const QString &home);

protected:
    QStringList digestQueries() const override;

private:
    QString makePristine(const QString &folder);

    QString m_cli;
    QString m_sampledata;
    QStringList m_files;
    int m_localDays;
    QString m_pristineLocal; // the two starting databases, made once and copied into each home
    QString m_pristinePeer;
};

// mardel-cli compact on a database as a release before 1.6.4 left it (no incremental vacuum,
// free pages): killed at any moment, the file is whole and holds exactly its rows, in either
// vacuum mode; the next run converts it.
class CompactKillScenario : public KillScenario
{
public:
    // days × salesPerDay rows in the file.
    CompactKillScenario(int days, int salesPerDay);
    QString name() const override { return QStringLiteral("compact"); }
    QString prepare(const QString &home) override;
    QStringList arguments(const QString &home) const override;
    // The rows are the old file's, whichever vacuum mode the file is in.
    QString checkInterrupted(const QString &home, const KillFigures &reference) const override;
    // The rows, and the file's vacuum mode.
    KillFigures figures(const QString &home, QString *error) const override;

private:
    int m_days;
    int m_salesPerDay;
    QString m_pristine; // the old file, written once and copied into each home
    QByteArray m_rowsDigest;
};

// Writes `days` daily reports ending 2012-06-30 with mardel-sampledata into folder.
QString writeSampleReports(const QString &sampledata, const QString &folder, int days, quint32 seed);
