#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// A large seller's history for the benchmarks: about `rows` sales rows (10,072,400 by default,
// three years of 1,200 products), with every product kind, paid and free
// downloads, updates, refunds and promotional codes, over a hundred countries in their
// currencies, as the sample-data generator makes them, converted through the template's price
// tiers as an import would. Made once into a copy of the template database and kept in the
// user's cache folder, "<cache>/mardel-bench/sales-<rows>.sqlite", for every later run.
class LargeDataSet
{
public:
    static constexpr qint64 defaultRows = 10072400;
    static constexpr int dayCount = 3 * 365;
    // 1,200 products for the default size; a smaller set has fewer, each product selling in
    // as many countries a day (every product sells somewhere every day).
    static int productCount(qint64 rows);
    static QDate firstDay() { return QDate(2013, 1, 1); }
    static QDate lastDay() { return firstDay().addDays(dayCount - 1); }
    // Local midnight of the first and the last day, as the views take their range.
    static QDateTime from();
    static QDateTime to();

    // The user's own cache folder for the sets. Ask before the benchmark points the
    // environment at a private home.
    static QString userCacheFolder();

    LargeDataSet(qint64 rows, const QString &folder);

    qint64 rows() const { return m_rows; }
    QString path() const;
    // The products' Apple identifiers, in catalogue order.
    QList<qint64> products() const;

    // Makes the file unless it is there already (a file is complete once it has its name: it
    // is written under another and renamed). log gets a line now and then. False with error
    // set when it cannot be made.
    bool ensure(const std::function<void(const QString &)> &log, QString *error) const;

private:
    bool generate(const QString &target, const std::function<void(const QString &)> &log, QString *error) const;

    qint64 m_rows;
    QString m_folder;
};
