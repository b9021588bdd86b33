#include "mdreviewparser.h"

#include "data/mddata.h"
#include "platform/config.h"
#include "platform/settings.h"
#include "storage/database.h"
#include "storage/mddate.h"
#include "storage/mdwritetransaction.h"
#include "storage/sqlstatement.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const QString kStatusKey = QStringLiteral("Last Reviews Update Status");
// The duplicate look-up: a review is known when its storefront and application hold one of the
// same title and reviewer name.
const char *const kStoredReviewSql =
    "SELECT COUNT(*) FROM reviews WHERE store_id = ? AND application_id = ? AND title = ? AND name = ?";

const char *const kUserAgent = "iTunes/11.0 (Macintosh; OS X 10.7.4) AppleWebKit/534.56.5";

// The store writes French and Italian month names; they become the English short names,
// row after row, exact and case-sensitive. August is written both ways by the store.
const char16_t *const kMonthNames[][2] = {
    {u"janv.", u"Jan"}, {u"févr.", u"Feb"}, {u"mars", u"Mar"}, {u"avr.", u"Apr"},
    {u"mai", u"May"},   {u"juin", u"Jun"},  {u"juil.", u"Jul"}, {u"aoút", u"Aug"},
    {u"août", u"Aug"},  {u"sept.", u"Sep"}, {u"oct.", u"Oct"},  {u"nov.", u"Nov"},
    {u"déc.", u"Dec"},  {u"gen", u"Jan"},   {u"feb", u"Feb"},   {u"mar", u"Mar"},
    {u"apr", u"Apr"},   {u"mag", u"May"},   {u"giu", u"Jun"},   {u"lug", u"Jul"},
    {u"ago", u"Aug"},   {u"set", u"Sep"},   {u"ott", u"Oct"},   {u"nov", u"Nov"},
    {u"dic", u"Dec"},
};

// The store's layouts, in the order tried. The formatter reads "dd" before a month name only
// with two digits, while the store writes "5 mars 2012": the last layout reads those.
const char *const kDatePatterns[] = {"dd.MM.yyyy", "d-MMM-yyyy", "dd-MMM-yyyy", "MMM d, yyyy", "dd MMM yyyy", "d MMM yyyy"};

bool isCollapsedSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x000C || c == 0x2028
        || c == 0x2029;
}

// The five counts of a "ratingCountList": whole, non-negative numbers that fit a row's column.
bool readStarCounts(const QJsonValue &value, int counts[5])
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    if (list.size() != 5)
        return false;
    for (int i = 0; i < 5; ++i) {
        if (!list.at(i).isDouble())
            return false;
        const double count = list.at(i).toDouble();
        if (!(count >= 0) || count > double(std::numeric_limits<int>::max()) || std::floor(count) != count)
            return false;
        counts[i] = int(count);
    }
    return true;
}

} // namespace

MDReviewParser::MDReviewParser(sqlite3 *db)
    : MDStoreWorker(db)
{
}

MDReviewParser::~MDReviewParser() = default;

std::unique_ptr<MDReviewParser> MDReviewParser::initWithDatabase(sqlite3 *db)
{
    return std::make_unique<MDReviewParser>(db);
}

QString MDReviewParser::completionText(int newReviews)
{
    // The window shows it in its language; mardel-cli, with no translation loaded, in English.
    if (newReviews == 1)
        return QCoreApplication::translate("MDReviewParser", "You have new review");
    if (newReviews > 1)
        return QCoreApplication::translate("MDReviewParser", "You have %1 new reviews").arg(newReviews);
    return QCoreApplication::translate("MDReviewParser", "No new reviews");
}

QString MDReviewParser::requestAddress(qint64 application)
{
    return Config::reviewsUrl()
        + QStringLiteral("/WebObjects/MZStore.woa/wa/customerReviews?update=1&id=%1&displayable-kind=11")
              .arg(application);
}

HttpClient::Headers MDReviewParser::requestHeaders(qint64 store)
{
    return {
        {QStringLiteral("User-Agent"), QString::fromLatin1(kUserAgent)},
        {QStringLiteral("X-Apple-Store-Front"), QStringLiteral("%1,17").arg(store)},
        {QStringLiteral("X-Apple-Partner"), QStringLiteral("origin.0")},
        {QStringLiteral("X-Apple-Connection-Type"), QStringLiteral("WiFi")},
        {QStringLiteral("X-Apple-Tz"), QStringLiteral("14400")},
    };
}

QString MDReviewParser::cleanText(const QString &text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (isCollapsedSpace(c.unicode())) {
            pendingSpace = !cleaned.isEmpty();
            continue;
        }
        if (pendingSpace)
            cleaned.append(QLatin1Char(' '));
        pendingSpace = false;
        cleaned.append(c);
    }
    return cleaned;
}

QDateTime MDReviewParser::dateFromString(const QString &text, const QDateTime &fallback)
{
    QString english = text;
    for (const auto &row : kMonthNames)
        english.replace(QString::fromUtf16(row[0]), QString::fromUtf16(row[1]));

    // ICU formatters are costly to build and not safe to share between threads: each thread
    // keeps its own, built on first use.
    struct Readers
    {
        std::vector<std::unique_ptr<icu::SimpleDateFormat>> formats;
        std::unique_ptr<icu::GregorianCalendar> calendar;
    };
    thread_local const Readers readers = [] {
        Readers made;
        const icu::Locale locale("en_US");
        for (const char *pattern : kDatePatterns) {
            UErrorCode status = U_ZERO_ERROR;
            auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), locale, status);
            if (U_FAILURE(status))
                continue;
            format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
            format->setLenient(false);
            made.formats.push_back(std::move(format));
        }
        UErrorCode status = U_ZERO_ERROR;
        made.calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")), status);
        if (U_FAILURE(status))
            made.calendar.reset();
        return made;
    }();
    if (!readers.calendar)
        return fallback;

    const icu::UnicodeString source(reinterpret_cast<const UChar *>(english.utf16()), int32_t(english.size()));
    for (const auto &format : readers.formats) {
        icu::ParsePosition position(0);
        const UDate parsed = format->parse(source, position);
        if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
            continue;
        // The day the text names, whatever the user's time zone: the fields are read in UTC,
        // where the text was read, and the local midnight of that day is stored.
        UErrorCode status = U_ZERO_ERROR;
        icu::GregorianCalendar &calendar = *readers.calendar;
        calendar.setTime(parsed, status);
        const int year = calendar.get(UCAL_YEAR, status);
        const int month = calendar.get(UCAL_MONTH, status) + 1;
        const int day = calendar.get(UCAL_DATE, status);
        if (U_FAILURE(status) || calendar.get(UCAL_ERA, status) != 1)
            continue;
        return MDDate::localMidnight(year, month, day);
    }
    return fallback;
}

std::optional<MDReviewParser::StoreAnswer> MDReviewParser::readAnswer(const QByteArray &body,
                                                                      const std::shared_ptr<MDApplication> &application,
                                                                      const std::shared_ptr<MDStore> &store) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QDateTime moment = now();

    StoreAnswer answer;
    answer.storeId = store->identifier();
    if (object.value(QStringLiteral("totalNumberOfReviews")).toDouble() > 0) {
        // One look-up statement for the whole answer.
        SqlStatement stored(m_db, kStoredReviewSql);
        const QJsonArray list = object.value(QStringLiteral("userReviewList")).toArray();
        for (const QJsonValue &entry : list) {
            if (!entry.isObject())
                continue;
            const QJsonObject item = entry.toObject();
            MDReview review;
            review.setDb(m_db);
            review.setTitle(cleanText(item.value(QStringLiteral("title")).toString()));
            review.setText(cleanText(item.value(QStringLiteral("body")).toString()));
            review.setName(cleanText(item.value(QStringLiteral("name")).toString()));
            const double stars = item.value(QStringLiteral("rating")).toDouble();
            review.setRating(std::isfinite(stars) && std::fabs(stars) < 1e9 ? int(stars) : 0);
            review.setVersion(QString());
            review.setStore(store);
            review.setApplication(application);
            review.setDate(dateFromString(item.value(QStringLiteral("date")).toString(), moment));

            stored.reset();
            stored.bind(1, store->identifier());
            stored.bind(2, application->identifier());
            stored.bind(3, review.title());
            stored.bind(4, review.name());
            const bool known = stored.next() && stored.columnInt64(0) > 0;
            review.setIsNew(!known);
            answer.reviews.append(review);
        }
    }

    int counts[5];
    if (readStarCounts(object.value(QStringLiteral("ratingCountList")), counts)) {
        MDRating rating;
        rating.setDb(m_db);
        rating.setStars1(counts[0]);
        rating.setStars2(counts[1]);
        rating.setStars3(counts[2]);
        rating.setStars4(counts[3]);
        rating.setStars5(counts[4]);
        rating.setAverage(double(float(object.value(QStringLiteral("ratingAverage")).toDouble())));
        rating.setStore(store);
        rating.setApplication(application);
        rating.setDate(moment);
        answer.rating = rating;
    }
    return answer;
}

bool MDReviewParser::importAnswers(qint64 application, const QList<StoreAnswer> &answers, QString *error)
{
    bool anything = false;
    for (const StoreAnswer &answer : answers)
        anything = anything || !answer.reviews.isEmpty() || answer.rating.has_value();
    if (!anything)
        return true;

    MDWriteTransaction transaction(m_db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    SqlStatement deleteReviews(m_db, "DELETE FROM reviews WHERE application_id = ? AND store_id = ?");
    SqlStatement deleteRatings(m_db, "DELETE FROM ratings WHERE application_id = ? AND store_id = ?");
    SqlStatement insertReview(m_db,
                              "INSERT INTO reviews (store_id, application_id, title, name, text, version, rating, date, is_new) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SqlStatement insertRating(m_db,
                              "INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bool ok = deleteReviews.isValid() && deleteRatings.isValid() && insertReview.isValid() && insertRating.isValid();

    for (const StoreAnswer &answer : answers) {
        if (!ok)
            break;
        if (!answer.reviews.isEmpty()) {
            deleteReviews.reset();
            deleteReviews.bind(1, application);
            deleteReviews.bind(2, answer.storeId);
            ok = deleteReviews.exec();
            for (const MDReview &review : answer.reviews) {
                if (!ok)
                    break;
                insertReview.reset();
                insertReview.bind(1, answer.storeId);
                insertReview.bind(2, application);
                insertReview.bind(3, review.title());
                insertReview.bind(4, review.name());
                insertReview.bind(5, review.text());
                insertReview.bind(6, review.version());
                insertReview.bind(7, review.rating());
                insertReview.bind(8, MDDate::dbDateRepresentation(review.date()));
                insertReview.bind(9, review.isNew() ? 1 : 0);
                ok = insertReview.exec();
            }
        }
        if (ok && answer.rating) {
            const MDRating &rating = *answer.rating;
            deleteRatings.reset();
            deleteRatings.bind(1, application);
            deleteRatings.bind(2, answer.storeId);
            ok = deleteRatings.exec();
            insertRating.reset();
            insertRating.bind(1, answer.storeId);
            insertRating.bind(2, application);
            insertRating.bind(3, rating.stars5());
            insertRating.bind(4, rating.stars4());
            insertRating.bind(5, rating.stars3());
            insertRating.bind(6, rating.stars2());
            insertRating.bind(7, rating.stars1());
            insertRating.bind(8, rating.average());
            insertRating.bind(9, MDDate::dbDateRepresentation(rating.date()));
            ok = ok && insertRating.exec();
        }
    }
    if (!ok) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false; // the guard rolls back: the application keeps what it had
    }
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    return true;
}

bool MDReviewParser::parse()
{
    Settings::setValue(QStringLiteral("Last Reviews Update"), now());
    Settings::setValue(kStatusKey, QStringLiteral("Unknown"));
    // The duplicate look-up of every answer needs its index.
    Database::ensureStoreIndexes(m_db);

    MDData *data = MDData::sharedData();
    const QVariantMap selected = Settings::mapValue(QStringLiteral("Selected Apps"));
    QList<MDApplication> applications;
    for (const MDApplication &application : data->applications()) {
        if (selected.value(QString::number(application.identifier())).toBool())
            applications.append(application);
    }
    const QList<MDStore> stores = data->stores();

    int requests = 0;
    int failures = 0;
    QString lastFailure;
    const auto failRun = [&](const QString &message) {
        stopProgressAnimation();
        notify(QStringLiteral("Reviews"), message);
        Settings::setValue(kStatusKey, message);
        setIsCanceled(true);
        Settings::sync();
        return false;
    };

    for (const MDApplication &each : applications) {
        if (isCanceled()) {
            Settings::setValue(kStatusKey, QStringLiteral("Canceled"));
            break;
        }
        const auto application = std::make_shared<MDApplication>(each);
        QList<StoreAnswer> answers;
        bool interrupted = false;
        for (const MDStore &eachStore : stores) {
            if (isCanceled()) {
                Settings::setValue(kStatusKey, QStringLiteral("Canceled"));
                interrupted = true;
                break;
            }
            const auto store = std::make_shared<MDStore>(eachStore);
            changePhaseWithMessage(QStringLiteral("%1 - %2").arg(application->name(), store->name()));
            const HttpClient::Response response =
                http().get(requestAddress(application->identifier()), requestHeaders(store->identifier()));
            if (response.canceled) {
                setIsCanceled(true);
                Settings::setValue(kStatusKey, QStringLiteral("Canceled"));
                interrupted = true;
                break;
            }
            ++requests;
            if (response.failed && !response.tooLarge)
                return failRun(response.errorDescription);

            if (response.tooLarge) {
                ++failures;
                lastFailure = QStringLiteral("%1: %2").arg(store->name(), response.errorDescription);
            } else if (response.status < 200 || response.status > 299) {
                ++failures;
                lastFailure = QStringLiteral("%1: HTTP status %2").arg(store->name()).arg(response.status);
            } else if (std::optional<StoreAnswer> answer = readAnswer(response.body, application, store)) {
                answers.append(std::move(*answer));
            } else {
                ++failures;
                lastFailure = QStringLiteral("%1: the answer is not a JSON object").arg(store->name());
            }
            incrementProgressIndicatorBy(1);
        }
        if (interrupted)
            break; // the interrupted application keeps what it had
        QString error;
        if (!importAnswers(application->identifier(), answers, &error))
            return failRun(QStringLiteral("The reviews of %1 could not be stored: %2").arg(application->name(), error));
    }

    if (!isCanceled()) {
        if (requests > 0 && failures == requests)
            return failRun(QStringLiteral("Reviews not updated: every request failed (%1)").arg(lastFailure));
        if (failures > 0)
            Settings::setValue(kStatusKey, QStringLiteral("Reviews updated with %1 of %2 requests failing (%3)")
                                               .arg(failures)
                                               .arg(requests)
                                               .arg(lastFailure));
        else
            Settings::setValue(kStatusKey, QStringLiteral("Reviews updated successfully"));
    }
    Settings::sync();
    return true;
}
