/*
 * Holds one product's reviews in display order and derives from that one list everything the
 * reviews view and the command line need: cells, image names, the review page, the CSV export and
 * the unread mark. setReviews decides once whether date labels carry the year, then sort() loads
 * the saved column and flag and calls applySort here; every later read uses m_reviews as sorted.
 * isSameReview and indexOf find a review again after a reload or re-sort, and markRead changes
 * both the list and the database.
 */
#include "mdreviewlist.h"

#include "mdcsv.h"
#include "mdperiodgrouping.h"
#include "mdrankhistory.h"
#include "mdsettings.h"

#include "data/mdstoredata.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <vector>
#include <functional>
#include <memory>

const char *const MDReviewList::kAutosaveName = "Reviews";

// No sortable columns are passed, so any heading click sorts; a column comparisonFor does not know
// leaves the order as it was.
MDReviewList::MDReviewList()
    : MDSortedList(kAutosaveName)
{
}

namespace {

using Compare = std::function<int(const MDReview &, const MDReview &)>;

// A three-way comparison per column; "date" is handled in applySort by day instead, and an unknown
// name gives nullptr so rows keep their order.
Compare comparisonFor(const QString &column)
{
    if (column == QLatin1String("icon"))
        return [](const MDReview &a, const MDReview &b) { return a.compareNew(b); };
    if (column == QLatin1String("name"))
        return [](const MDReview &a, const MDReview &b) { return a.compareName(b); };
    if (column == QLatin1String("title"))
        return [](const MDReview &a, const MDReview &b) { return a.compareTitle(b); };
    if (column == QLatin1String("store"))
        return [](const MDReview &a, const MDReview &b) { return a.compareStore(b); };
    if (column == QLatin1String("rating"))
        return [](const MDReview &a, const MDReview &b) { return a.compareRating(b); };
    if (column == QLatin1String("date"))
        return [](const MDReview &a, const MDReview &b) { return a.compareDate(b); };
    return nullptr;
}

// A review without a store shows and exports an empty store name.
QString storeName(const MDReview &review)
{
    return review.store() ? review.store()->name() : QString();
}

} // namespace

QStringList MDReviewList::columns()
{
    return {QStringLiteral("icon"), QStringLiteral("date"), QStringLiteral("name"), QStringLiteral("title"),
            QStringLiteral("store"), QStringLiteral("rating")};
}

void MDReviewList::setReviews(const QList<MDReview> &reviews, int currentYear)
{
    m_reviews = reviews;
    QList<QDateTime> dates;
    dates.reserve(reviews.size());
    for (const MDReview &review : reviews)
        dates << review.date();
    // Decided before sorting and from every review in the list, so one date format applies to all
    // rows whatever their order.
    m_withYear = MDRankHistory::showsYear(dates, currentYear);
    sort();
}

void MDReviewList::applySort()
{
    if (sortColumn() == QLatin1String("date")) {
        // Review dates are days: ordered by their local calendar day, worked out once per
        // review (time zone look-ups are costly).
        std::vector<std::pair<qint64, qsizetype>> keys;
        keys.reserve(size_t(m_reviews.size()));
        // Each key pairs the day number with the review's current index, so the sort moves small
        // pairs and the reviews are copied once afterwards.
        for (qsizetype i = 0; i < m_reviews.size(); ++i) {
            const QDateTime &date = m_reviews.at(i).date();
            // Invalid dates get the smallest key, so they sort before every real day ascending and
            // after them once the list is reversed.
            keys.emplace_back(date.isValid() ? date.date().toJulianDay() : std::numeric_limits<qint64>::min(), i);
        }
        // Comparing days only with a stable sort keeps reviews of one day in their incoming order;
        // two reviews at 9:00 and 17:00 of the same day are not ordered by time.
        std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<MDReview> sorted;
        sorted.reserve(m_reviews.size());
        for (const auto &key : keys)
            sorted << m_reviews.at(key.second);
        m_reviews = sorted;
    } else if (const Compare compare = comparisonFor(sortColumn())) {
        std::stable_sort(m_reviews.begin(), m_reviews.end(),
                         [&](const MDReview &a, const MDReview &b) { return compare(a, b) < 0; });
    }
    if (sortOrder())
        MDUtilities::reverse(m_reviews);
}

QString MDReviewList::iconName(qsizetype row) const
{
    if (row < 0 || row >= m_reviews.size())
        return QString();
    return m_reviews.at(row).isNew() ? QStringLiteral("Point") : QStringLiteral("User");
}

QString MDReviewList::starsName(qsizetype row) const
{
    if (row < 0 || row >= m_reviews.size())
        return QString();
    // The rating is used as it stands, without clamping, so the name is one of "Stars0" to
    // "Stars5" only when the rating lies in that range.
    return QStringLiteral("Stars%1").arg(m_reviews.at(row).rating());
}

QString MDReviewList::cellText(qsizetype row, const QString &column) const
{
    if (row < 0 || row >= m_reviews.size())
        return QString();
    const MDReview &review = m_reviews.at(row);
    // The date label uses the year decision made in setReviews for the whole list.
    if (column == QLatin1String("date"))
        return MDRankHistory::dateLabel(review.date(), m_withYear);
    if (column == QLatin1String("name"))
        return review.name();
    if (column == QLatin1String("title"))
        return review.title();
    if (column == QLatin1String("store"))
        return storeName(review);
    return QString();
}

bool MDReviewList::isSameReview(const MDReview &a, const MDReview &b)
{
    // The store's id names a review whatever the service changed in it.
    if (!a.reviewId().isEmpty() && !b.reviewId().isEmpty())
        return a.identifier() == b.identifier() && a.reviewId() == b.reviewId();
    // Without a review id on both sides, a missing store counts as -1, so two store-less reviews
    // with equal id, title and name still match; the text is not compared, so an edited body still
    // finds its row.
    const qint64 storeA = a.store() ? a.store()->identifier() : -1;
    const qint64 storeB = b.store() ? b.store()->identifier() : -1;
    return a.identifier() == b.identifier() && storeA == storeB && a.title() == b.title() && a.name() == b.name();
}

qsizetype MDReviewList::indexOf(const MDReview &review) const
{
    // A linear scan that returns the first matching row.
    for (qsizetype i = 0; i < m_reviews.size(); ++i)
        if (isSameReview(m_reviews.at(i), review))
            return i;
    return -1;
}

bool MDReviewList::markRead(const MDStoreData &store, qsizetype row)
{
    // A row out of range or already read returns false without touching the database.
    if (row < 0 || row >= m_reviews.size() || !m_reviews.at(row).isNew())
        return false;
    // Read in memory even when the write fails, until the next reload.
    m_reviews[row].setIsNew(false);
    // The database result is passed back as is; the in-memory flag is already cleared either way.
    return store.markReviewRead(m_reviews.at(row));
}

QString MDReviewList::escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Only &, <, > and the double quote are replaced; every other character is copied, so "a<b &
    // c" becomes "a&lt;b &amp; c".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString MDReviewList::pageHtml(const MDReview &review)
{
    // Store text is data: escaped, with its line breaks kept as breaks.
    const auto paragraphs = [](const QString &text) { return escaped(text).replace(QLatin1Char('\n'), QLatin1String("<br>")); };
    // Stays empty without a reply, so the page then ends after the review text.
    QString reply;
    if (review.hasReply()) {
        // The state and the date are escaped together as one string before they go into the reply
        // heading.
        QString about = replyStateText(review.replyState());
        if (review.replyDate().isValid())
            about += QStringLiteral(", ") + mediumDate(review.replyDate().toLocalTime());
        reply = QStringLiteral("<hr><p><b>Your reply</b> (%1)</p><p>%2</p>").arg(escaped(about), paragraphs(review.replyText()));
    }
    // The title is escaped only, while the text and the reply text also have their newlines turned
    // into <br>.
    return QStringLiteral("<html><head><style>body { color: #000000; background-color: #ffffff; font-size: 12px; "
                          "font-family: \"Helvetica Neue\", \"Tahoma\", sans-serif; line-height: 1.6em; }</style>"
                          "</head><body><h2>%1</h2>%2%3</body></html>")
        .arg(escaped(review.title()), paragraphs(review.text()), reply);
}

QString MDReviewList::replyStateText(const QString &state)
{
    if (state == QLatin1String("PUBLISHED"))
        return QStringLiteral("published");
    if (state == QLatin1String("PENDING_PUBLISH"))
        return QStringLiteral("waiting for App Store review");
    // An unknown state is shown lower-cased, so "REJECTED" becomes "rejected".
    return state.toLower();
}

// The formatter is built on a thread's first call with the user's locale as it is then; later
// calls on that thread reuse it.
QString MDReviewList::mediumDate(const QDateTime &date)
{
    // ICU formatters are costly to make and not thread-safe: one per thread.
    thread_local std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale(MDDate::userLocaleName().constData())));
    // When ICU could not build a formatter, the database form of the date is returned instead.
    if (!format)
        return MDDate::dbDateRepresentation(date);
    icu::UnicodeString out;
    // UDate is milliseconds since the epoch, so the QDateTime's instant passes straight through.
    format->format(UDate(date.toMSecsSinceEpoch()), out);
    // UnicodeString holds UTF-16, the same layout as QChar, so its buffer is copied without
    // conversion.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

QString MDReviewList::spreadsheetText(const QString &text)
{
    // An empty text is returned unchanged.
    if (!text.isEmpty()) {
        const QChar first = text.at(0);
        // "=SUM(A1)" becomes "'=SUM(A1)", while "SUM" or "1+1" stay as they are.
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
            || first == QLatin1Char('@'))
            return QLatin1Char('\'') + text;
    }
    return text;
}

QString MDReviewList::headerLine()
{
    // The header order matches the fields csv writes for each review.
    return MDCsv::line({QStringLiteral("DATE"), QStringLiteral("STARS"), QStringLiteral("STORE"), QStringLiteral("NICK"),
                        QStringLiteral("TITLE"), QStringLiteral("REVIEW"), QStringLiteral("REVIEW ID"), QStringLiteral("REPLY")});
}

QString MDReviewList::csv() const
{
    QString text = headerLine();
    for (const MDReview &review : m_reviews) {
        QString body = review.text();
        // Double quotes in the body become apostrophes before MDCsv quotes the field; name, title
        // and reply keep theirs.
        body.replace(QLatin1Char('"'), QLatin1Char('\''));
        // The date goes through mediumDate, so its text follows the user's locale; the rating is a
        // plain number and the store name skips spreadsheetText.
        text += MDCsv::line({mediumDate(review.date()), QString::number(review.rating()), storeName(review),
                             spreadsheetText(review.name()), spreadsheetText(review.title()), spreadsheetText(body),
                             spreadsheetText(review.reviewId()),
                             spreadsheetText(review.hasReply() ? review.replyText() : QString())});
    }
    return text;
}

QString MDReviewList::csv(const MDStoreData &store, qint64 product)
{
    MDReviewList list;
    // The current year comes from MDPeriodGrouping, and setReviews loads the saved sort, so the
    // export matches the view's order.
    list.setReviews(store.reviewListForApplication(product), MDPeriodGrouping::currentYear());
    return list.csv();
}
