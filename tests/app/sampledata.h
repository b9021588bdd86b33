#pragma once

#include "samplereportgenerator.h"
#include "samplestoredata.h"

#include "platform/paths.h"
#include "reports/mdreportdownloader.h"
#include "storage/database.h"

#include <QDate>
#include <QDir>
#include <QStringList>

// Fills the test home's database with the demonstration data: daily sales reports of the given
// number of days up to yesterday, written to the folder and imported, and the store's ranks,
// reviews and ratings. Answers whether all of it went in.
inline bool importSampleData(const QString &folder, int days)
{
    sqlite3 *db = Database::sharedDatabase();
    SampleReportGenerator generator(1);
    QString error;
    if (!generator.loadTiers(Paths::resource(QStringLiteral("Database.sqlite")), &error))
        return false;
    const QDate end = QDate::currentDate().addDays(-1);
    QStringList files;
    QDir().mkpath(folder);
    if (!generator.writeReports(folder, end, days, &files, nullptr, &error))
        return false;
    MDReportDownloader importer(db);
    for (const auto &result : importer.importFiles(files, QString()))
        if (result.linesImported <= 0)
            return false;
    SampleStoreData::Counts counts;
    return SampleStoreData(1).write(db, end, 60, &counts, &error);
}
