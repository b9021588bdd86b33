/*
 * Holds one product's rank records for a chart and its table. setRanks builds per-record labels,
 * chart series and places, all sharing the record's index. applySort copies the records and their
 * labels into m_rows and m_rowLabels in table order. cellText, change and csv read only those
 * rows. The static csv builds a throwaway history straight from the store.
 */
#include "mdrankhistory.h"

#include "mdcsv.h"
#include "mdperiodgrouping.h"
#include "mdsettings.h"

#include "data/mdstoredata.h"
#include "storage/mdcompare.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

const char *const MDRankHistory::kAutosaveName = "Ranks Details";

MDRankHistory::MDRankHistory()
    : MDSortedList(kAutosaveName, {QStringLiteral("date")})
{
}

namespace {

const QString kDate = QStringLiteral("date");

} // namespace

QString MDRankHistory::topKey(const MDTop &top)
{
    // The fourth field is always 0, so a key reads store_category_pop_0, with 0 in place of any
    // missing part.
    return QStringLiteral("%1_%2_%3_%4")
        .arg(top.store() ? top.store()->identifier() : 0)
        .arg(top.category() ? top.category()->identifier() : 0)
        .arg(top.pop() ? top.pop()->identifier() : 0)
        .arg(0);
}

int MDRankHistory::indexOfTopKey(const QList<MDTop> &tops, const QString &key)
{
    for (qsizetype i = 0; i < tops.size(); ++i)
        if (topKey(tops.at(i)) == key)
            return int(i);
    // An unknown key gives 0, the first top, rather than -1, so a caller holding a non-empty list
    // always gets a usable index.
    return 0;
}

MDRankHistory::GraphStyle MDRankHistory::graphStyle(qsizetype points)
{
    return points <= 69 ? GraphStyle{true, 1.8} : GraphStyle{false, 1.4};
}

QString MDRankHistory::dateLabel(const QDateTime &date, bool withYear)
{
    return MDUtilities::dateLabel(date, withYear ? MDUtilities::DateForm::DayWithYear : MDUtilities::DateForm::Day);
}

bool MDRankHistory::showsYear(const QList<QDateTime> &dates, int currentYear)
{
    // Invalid dates are skipped, so they never make the labels name the year.
    for (const QDateTime &date : dates)
        if (date.isValid() && date.date().year() != currentYear)
            return true;
    return false;
}

QString MDRankHistory::markerTitle(const QString &label, int place)
{
    return QStringLiteral("%1\n%2").arg(label, QString::number(place));
}

void MDRankHistory::setRanks(const QList<MDRank> &ranks, int currentYear)
{
    m_currentYear = currentYear;
    m_records = ranks;
    m_series.clear();
    m_places.clear();
    m_labels.clear();
    m_series.reserve(ranks.size());
    m_places.reserve(ranks.size());

    // Labels follow the range: the year is named unless every record lies in the current year.
    // A day is a record's calendar day, read without a time zone look-up per record (thousands
    // of records are labelled on every refresh).
    QList<QDateTime> dates;
    dates.reserve(ranks.size());
    QHash<qint64, QList<qint64>> idsOfDay;
    for (const MDRank &rank : ranks) {
        dates << rank.date();
        if (rank.date().isValid())
            idsOfDay[rank.date().date().toJulianDay()] << rank.identifier();
    }
    const bool withYear = showsYear(dates, currentYear);
    // The rank download runs several times a day and a record keeps only its day: the checks
    // of one day are numbered in the order they were made (their ids), so their rows and points
    // can be told apart.
    for (QList<qint64> &ids : idsOfDay)
        std::sort(ids.begin(), ids.end());
    QHash<QDate, QString> dayLabels;
    for (const MDRank &rank : ranks) {
        const QDate day = rank.date().date();
        auto label = dayLabels.constFind(day);
        if (label == dayLabels.constEnd())
            label = dayLabels.insert(day, dateLabel(rank.date(), withYear));
        QString text = *label;
        const QList<qint64> ids = rank.date().isValid() ? idsOfDay.value(day.toJulianDay()) : QList<qint64>();
        // Three checks on one day with ids 40, 12 and 25 sort to 12, 25, 40, so record 40 reads
        // "December 13 (3)". A lone check keeps the plain label.
        if (ids.size() > 1)
            text = QStringLiteral("%1 (%2)").arg(text).arg(ids.indexOf(rank.identifier()) + 1);
        m_labels << text;
        m_series << text;
        m_places << double(rank.place());
    }
    // Runs only once m_labels is complete, since applySort copies each row's label from it by
    // record index.
    sort();
}

void MDRankHistory::clear()
{
    // Empties records, labels and rows through the same path as a refresh, keeping the last
    // current year.
    setRanks({}, m_currentYear);
}

void MDRankHistory::applySort()
{
    QList<qsizetype> order;
    order.reserve(m_records.size());
    if (sortColumn() == kDate) {
        // Records are days: ordered by their local calendar day, worked out once per record
        // (time zone look-ups are costly); records of one day (several downloads a day) keep
        // their id order.
        struct Key {
            qint64 day;
            qint64 id;
            qsizetype index;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(m_records.size()));
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            const QDateTime &date = m_records.at(i).date();
            // An invalid date gets the smallest day, so it sorts first ascending and last when
            // reversed.
            keys.push_back({date.isValid() ? date.date().toJulianDay() : std::numeric_limits<qint64>::min(),
                            m_records.at(i).identifier(), i});
        }
        // The sort is stable, so records with equal day and id keep their given order.
        std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
            return a.day != b.day ? a.day < b.day : a.id < b.id;
        });
        for (const Key &key : keys)
            order << key.index;
    } else {
        for (qsizetype i = 0; i < m_records.size(); ++i)
            order << i;
    }
    // Reversal turns the whole list around, so within a day the later checks then come first too.
    if (sortOrder())
        MDUtilities::reverse(order);
    m_rows.clear();
    m_rowLabels.clear();
    m_rows.reserve(order.size());
    m_rowLabels.reserve(order.size());
    for (qsizetype index : std::as_const(order)) {
        m_rows << m_records.at(index);
        m_rowLabels << m_labels.value(index);
    }
}

int MDRankHistory::change(qsizetype row) const
{
    // The last row, and any row outside the table, has no following row and reports 0.
    if (row < 0 || row + 1 >= m_rows.size())
        return 0;
    // A 32-bit difference, as the places themselves are.
    return int(qint32(quint32(m_rows.at(row + 1).place()) - quint32(m_rows.at(row).place())));
}

MDRankHistory::ChangeImage MDRankHistory::changeImage(qsizetype row) const
{
    const int c = change(row);
    return c > 0 ? Up : (c < 0 ? Down : NoImage);
}

QString MDRankHistory::cellText(qsizetype row, const QString &column) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    const MDRank &rank = m_rows.at(row);
    if (column == kDate)
        return m_rowLabels.value(row);
    if (column == QLatin1String("rank"))
        return rank.place() == -1 ? QStringLiteral("-") : QString::number(rank.place());
    if (column == QLatin1String("change")) {
        const int c = change(row);
        // A change of zero leaves the cell empty, while the CSV writes 0.
        return c > 0 ? QStringLiteral("+%1").arg(c) : (c < 0 ? QString::number(c) : QString());
    }
    return QString();
}

QString MDRankHistory::headerLine()
{
    return MDCsv::line({QStringLiteral("DATE"), QStringLiteral("RANK"), QStringLiteral("CHANGE")});
}

QString MDRankHistory::csv() const
{
    QString text = headerLine();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const MDRank &rank = m_rows.at(i);
        // Uses the database date form and the raw place, so a missing rank is written as -1 rather
        // than "-".
        text += MDCsv::line({MDDate::dbDateRepresentation(rank.date()), QString::number(rank.place()),
                             QString::number(change(i))});
    }
    return text;
}

QString MDRankHistory::csv(const MDStoreData &store, qint64 product, const MDTop &top, const QDateTime &from,
                           const QDateTime &to)
{
    MDRankHistory history;
    // setRanks fills and sorts the rows that csv writes. The current year only shapes labels,
    // which the file does not contain.
    history.setRanks(store.rankHistory(from, to, product, top), MDPeriodGrouping::currentYear());
    return history.csv();
}
