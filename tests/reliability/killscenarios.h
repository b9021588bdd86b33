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

// Writes `days` daily reports ending 2012-06-30 with mardel-sampledata into folder.
QString writeSampleReports(const QString &sampledata, const QString &folder, int days, quint32 seed);
