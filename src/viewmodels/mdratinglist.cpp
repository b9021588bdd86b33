/*
 * Turns one product's per-storefront ratings into a sortable table. setRatings copies the list and
 * calls sort(), which reads the saved column and flag and then runs applySort here. The cell,
 * image-name and CSV methods all read m_ratings in its current order, so their rows always match
 * the last sort. The static csv builds a throwaway list from the data layer, so the command line
 * gets the order the view would show.
 */
#include "mdratinglist.h"

#include "mdcsv.h"
#include "mdsettings.h"

#include "data/mdstoredata.h"
#include "storage/mdutilities.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

const char *const MDRatingList::kAutosaveName = "Ratings";

// No sortable columns are passed, so a click on any heading becomes the sort column, including
// headings comparisonFor has no order for.
MDRatingList::MDRatingList()
    : MDSortedList(kAutosaveName)
{
}

namespace {

using Compare = std::function<int(const MDRating &, const MDRating &)>;

// Maps a column name to a three-way comparison (negative, zero, positive); nullptr for "icon",
// "date" and any other name, which applySort takes as keeping the incoming order.
Compare comparisonFor(const QString &column)
{
    if (column == QLatin1String("store"))
        return [](const MDRating &a, const MDRating &b) { return a.compareStore(b); };
    if (column == QLatin1String("average"))
        return [](const MDRating &a, const MDRating &b) { return a.compareAverage(b); };
    if (column == QLatin1String("count"))
        return [](const MDRating &a, const MDRating &b) { return a.compareCount(b); };
    if (column == QLatin1String("stars_5"))
        return [](const MDRating &a, const MDRating &b) { return a.compareStars5(b); };
    if (column == QLatin1String("stars_4"))
        return [](const MDRating &a, const MDRating &b) { return a.compareStars4(b); };
    if (column == QLatin1String("stars_3"))
        return [](const MDRating &a, const MDRating &b) { return a.compareStars3(b); };
    if (column == QLatin1String("stars_2"))
        return [](const MDRating &a, const MDRating &b) { return a.compareStars2(b); };
    if (column == QLatin1String("stars_1"))
        return [](const MDRating &a, const MDRating &b) { return a.compareStars1(b); };
    return nullptr;
}

// Picks the count from the digit after "stars_": "stars_3".mid(6) is "3", which gives stars3().
// Any other text, including a missing or unparsable digit, falls through to stars1().
int starCount(const MDRating &rating, const QString &column)
{
    const int stars = column.mid(6).toInt();
    switch (stars) {
    case 5: return rating.stars5();
    case 4: return rating.stars4();
    case 3: return rating.stars3();
    case 2: return rating.stars2();
    default: return rating.stars1();
    }
}

} // namespace

QStringList MDRatingList::columns()
{
    return {QStringLiteral("icon"),    QStringLiteral("store"),   QStringLiteral("average"), QStringLiteral("count"),
            QStringLiteral("stars_5"), QStringLiteral("stars_4"), QStringLiteral("stars_3"), QStringLiteral("stars_2"),
            QStringLiteral("stars_1")};
}

void MDRatingList::setRatings(const QList<MDRating> &ratings)
{
    m_ratings = ratings;
    sort();
}

void MDRatingList::applySort()
{
    // stable_sort keeps rows that compare equal in the order they arrived, so ties stay where the
    // data layer put them.
    if (const Compare compare = comparisonFor(sortColumn())) {
        std::stable_sort(m_ratings.begin(), m_ratings.end(),
                         [&](const MDRating &a, const MDRating &b) { return compare(a, b) < 0; });
    }
    // The reversal runs even when no comparison applied, so with the default column and the flag
    // set the incoming order is simply flipped.
    if (sortOrder())
        MDUtilities::reverse(m_ratings);
}

QString MDRatingList::averageText(double average)
{
    return MDUtilities::decimalString(average, 2, 2);
}

int MDRatingList::roundedStars(double average)
{
    // lround rounds half away from zero: 3.5 gives 4 and 3.49 gives 3, which picks the matching
    // "StarsN" image.
    return int(std::lround(average));
}

QString MDRatingList::starsName(qsizetype row) const
{
    // An out-of-range row gives an empty name, as every per-row method here does.
    if (row < 0 || row >= m_ratings.size())
        return QString();
    return QStringLiteral("Stars%1").arg(roundedStars(m_ratings.at(row).average()));
}

QString MDRatingList::cellText(qsizetype row, const QString &column) const
{
    if (row < 0 || row >= m_ratings.size())
        return QString();
    const MDRating &rating = m_ratings.at(row);
    if (column == QLatin1String("store"))
        return rating.store() ? rating.store()->name() : QString();
    if (column == QLatin1String("count"))
        return QLocale().toString(rating.count());
    // Covers every "stars_N" column; starCount decides which count is shown.
    if (column.startsWith(QLatin1String("stars_"))) {
        // The lookup service gives no split by stars.
        if (!rating.hasStarCounts())
            return QStringLiteral("\u2014");
        const int count = starCount(rating, column);
        // A zero count shows as "-", while a rating with no split at all shows the em dash above,
        // so the two cases stay apart.
        return count == 0 ? QStringLiteral("-") : QString::number(count);
    }
    return QString();
}

QString MDRatingList::headerLine()
{
    return MDCsv::line({QStringLiteral("STORE"), QStringLiteral("AVERAGE"), QStringLiteral("5 STARS"),
                        QStringLiteral("4 STARS"), QStringLiteral("3 STARS"), QStringLiteral("2 STARS"),
                        QStringLiteral("1 STAR"), QStringLiteral("COUNT")});
}

QString MDRatingList::csv() const
{
    // The header fixes the field order: store, average, five down to one stars, then count, which
    // differs from the table's column order.
    QString text = headerLine();
    for (const MDRating &rating : m_ratings) {
        // Unknown star counts are empty fields, not 0.
        const auto stars = [&rating](int count) { return rating.hasStarCounts() ? QString::number(count) : QString(); };
        // The average is always written with exactly two decimals through asprintf, independent of
        // averageText.
        text += MDCsv::line({rating.store() ? rating.store()->name() : QString(),
                             QString::asprintf("%.2f", rating.average()), stars(rating.stars5()), stars(rating.stars4()),
                             stars(rating.stars3()), stars(rating.stars2()), stars(rating.stars1()),
                             QString::number(rating.count())});
    }
    return text;
}

QString MDRatingList::csv(const MDStoreData &store, qint64 product)
{
    // The fresh list loads the saved sort inside setRatings, so the export follows the view's last
    // saved order.
    MDRatingList list;
    list.setRatings(store.ratingListForApplication(product));
    return list.csv();
}
