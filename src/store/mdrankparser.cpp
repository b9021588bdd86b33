/*
 * Builds the list of chosen charts, fetches each one for every chart kind from either the store's
 * old chart page or the current chart service (falling back to the older feed), finds the user's
 * applications in each answer and stores their places in the ranks table. parse() drives a run:
 * chartEntries gives the sorted entries, and fetchLegacyEntry or fetchCurrentEntry handles one
 * entry. scanPage, with flattenPiece, adamIds and positionInPiece, reads an old chart page, and
 * saveFinds writes each page's finds in one transaction. A Run value carries the pops,
 * applications and request counts across entries, while settings keep the status, the last start
 * time and the resume key between runs.
 */
#include "mdrankparser.h"

#include "mdstoreanswers.h"
#include "mdstoreservice.h"

#include "data/mdreferencedata.h"
#include "platform/config.h"
#include "platform/settings.h"
#include "storage/mdcompare.h"
#include "storage/mddate.h"
#include "storage/mdrowrules.h"
#include "storage/mdwritetransaction.h"
#include "storage/sqlstatement.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Settings keys: the status text a run leaves, the name of the last finished entry to resume
// after, and when a run last started.
const QString kStatusKey = QStringLiteral("Last Ranks Update Status");
const QString kResumeKey = QStringLiteral("Last Ranks Update Key");
const QString kLastUpdateKey = QStringLiteral("Last Ranks Update");

// User-Agent values for the old chart page; requestHeaders picks the first for category types 0
// and 1 (or no category) and the second for any other type.
const char *const kStoreAgent = "iTunes/11.0 (Macintosh; OS X 10.7.4) AppleWebKit/534.56.5";
const char *const kMacStoreAgent =
    "MacAppStore/1.1.2 (Macintosh; U; Intel Mac OS X 10.7.5; en) AppleWebKit/534.56.5";

// Markers of the old chart page: each item begins at kSeparator, its place sits after kIndexOpen
// and before kSpanClose, and kAdamId opens the quoted identifier of an application.
constexpr QStringView kSeparator = u"<div rating-software=";
constexpr QStringView kIndexOpen = u"<span class=\"index\">";
constexpr QStringView kSpanClose = u"</span>";
constexpr QStringView kAdamId = u"adam-id=\"";

// Category types 2 and 3 are the ones named "Mac App Store" and fetched for Mac applications only.
bool isMacCategory(const MDCategory &category)
{
    return category.type() == 2 || category.type() == 3;
}

// Only '0' to '9' count, matching the [0-9] class that positionInPiece follows.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The characters a regular expression's "." does not match.
bool isLineTerminator(QChar c)
{
    // The range covers line feed, vertical tab, form feed and carriage return; the three single
    // values are next line, line separator and paragraph separator.
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

MDRankParser::MDRankParser(sqlite3 *db, const MDReferenceData &references)
    : MDStoreWorker(db)
    , m_references(references)
{
}

MDRankParser::~MDRankParser() = default;

// Factory returning an owned parser on db; it does the same as constructing one directly.
std::unique_ptr<MDRankParser> MDRankParser::initWithDatabase(sqlite3 *db, const MDReferenceData &references)
{
    return std::make_unique<MDRankParser>(db, references);
}

// Joins store kind, category name and storefront name with " - "; e.g. a Mac category named Games
// in a storefront named France gives "Mac App Store - Games - France". These names order the
// entries and serve as the resume key.
QString MDRankParser::entryName(const MDCategory &category, const MDStore &store)
{
    return QStringLiteral("%1 - %2 - %3")
        .arg(isMacCategory(category) ? QStringLiteral("Mac App Store") : QStringLiteral("App Store"),
             category.name(), store.name());
}

QList<MDTop> MDRankParser::chartEntries(const MDReferenceData &references)
{
    // Both settings map a decimal identifier to a flag; an identifier missing from the map reads
    // as false, so only identifiers set true are chosen.
    const QVariantMap tops = Settings::mapValue(QStringLiteral("Selected Tops"));
    const QVariantMap storesChosen = Settings::mapValue(QStringLiteral("Selected Stores"));
    // Storefronts are filtered once, before the category loop, so each chosen category pairs with
    // the same store list.
    QList<MDStore> stores;
    for (const MDStore &store : references.stores()) {
        if (storesChosen.value(QString::number(store.identifier())).toBool())
            stores.append(store);
    }
    QList<MDTop> entries;
    for (const MDCategory &category : references.categories()) {
        if (!tops.value(QString::number(category.identifier())).toBool())
            continue;
        // The entries of one category share one MDCategory object; each entry gets its own MDStore
        // copy.
        const auto sharedCategory = std::make_shared<MDCategory>(category);
        for (const MDStore &store : std::as_const(stores)) {
            MDTop top;
            top.setCategory(sharedCategory);
            top.setStore(std::make_shared<MDStore>(store));
            top.setName(entryName(category, store));
            entries.append(top);
        }
    }
    // A stable sort keeps category-then-store order among entries whose names compare equal; e.g.
    // 2 chosen categories and 3 chosen stores give 6 entries, sorted by name, and parse walks them
    // in this order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MDTop &a, const MDTop &b) { return a.compareName(b) < 0; });
    return entries;
}

// A missing category or pop puts 0 into the query; both id and genreId come from the category.
QString MDRankParser::requestAddress(const MDTop &top)
{
    return Config::chartsUrl()
        + QStringLiteral("/WebObjects/MZStore.woa/wa/viewTop?id=%1&popId=%2&genreId=%3&mt=12")
              .arg(top.category() ? top.category()->identifier() : 0)
              .arg(top.pop() ? top.pop()->identifier() : 0)
              .arg(top.category() ? top.category()->genre() : 0);
}

HttpClient::Headers MDRankParser::requestHeaders(const MDTop &top)
{
    // No category counts as type 0. X-Apple-Store-Front is the storefront identifier followed by a
    // suffix chosen by the same type test; a missing store sends 0.
    const int type = top.category() ? top.category()->type() : 0;
    const bool iosStore = type == 0 || type == 1;
    const qint64 store = top.store() ? top.store()->identifier() : 0;
    return {
        {QStringLiteral("User-Agent"), QString::fromLatin1(iosStore ? kStoreAgent : kMacStoreAgent)},
        {QStringLiteral("X-Apple-Store-Front"), QString::fromLatin1(iosStore ? "%1,12" : "%1,13").arg(store)},
        {QStringLiteral("X-Apple-Partner"), QStringLiteral("origin.0")},
        {QStringLiteral("X-Apple-Connection-Type"), QStringLiteral("WiFi")},
    };
}

// Each line is simplified (trimmed, inner white-space runs collapsed to one space) and appended
// with no separator, so line breaks vanish; e.g. "  <a>\n  b   c \n" gives "<a>b c", and "a \n b"
// joins as "ab".
QString MDRankParser::flattenPiece(QStringView piece)
{
    QString flat;
    flat.reserve(piece.size());
    qsizetype start = 0;
    // The <= bound lets a last line with no final newline be read; after the last line, start
    // becomes size + 1 and the loop ends.
    while (start <= piece.size()) {
        qsizetype end = piece.indexOf(u'\n', start);
        if (end < 0)
            end = piece.size();
        // simplified() also drops a trailing \r, so a \r\n line ending leaves nothing behind.
        const QString line = piece.mid(start, end - start).toString().simplified();
        flat += line;
        start = end + 1;
    }
    return flat;
}

// Scans every occurrence of kAdamId and takes the text up to the next double quote, within
// kLongest characters; e.g. adam-id="123" yields "123". An occurrence with no quote in reach is
// skipped, the text is not checked to be digits, and the set keeps a repeated identifier once.
QSet<QString> MDRankParser::adamIds(QStringView piece)
{
    // No decimal identifier is longer than this; a longer text cannot name one.
    constexpr qsizetype kLongest = 24;
    QSet<QString> ids;
    qsizetype at = piece.indexOf(kAdamId);
    while (at >= 0) {
        const qsizetype from = at + kAdamId.size();
        const qsizetype limit = std::min(piece.size(), from + kLongest);
        for (qsizetype i = from; i < limit; ++i) {
            if (piece.at(i) == u'"') {
                ids.insert(piece.mid(from, i - from).toString());
                break;
            }
        }
        // The next search starts one character on, so each occurrence is visited once.
        at = piece.indexOf(kAdamId, at + 1);
    }
    return ids;
}

QString MDRankParser::positionInPiece(QStringView piece)
{
    // For a start s of the opening tag, a match exists exactly when the first ASCII digit after
    // the tag comes before any line end and a closing tag starts at or after the end of that
    // digit run, before the next line end; the group is the whole run. A start that fails
    // leaves no match to any start before the run's end, so the scan only moves forward.
    const qsizetype n = piece.size();
    qsizetype lineEnd = -1;   // first line end at or after the last run's end (cached)
    qsizetype closeAt = -2;   // first closing tag at or after the last run's end (cached; -1: none)
    // E.g. on <span class="index">12.</span> the first digit run is "12" and a closing tag follows
    // on the same line, so "12" is returned; with a newline between "12." and </span>, this tag
    // fails and null is returned unless a later tag matches.
    qsizetype s = piece.indexOf(kIndexOpen);
    while (s >= 0) {
        qsizetype d = s + kIndexOpen.size();
        while (d < n && !isAsciiDigit(piece.at(d)) && !isLineTerminator(piece.at(d)))
            ++d;
        if (d >= n)
            return QString(); // no digit after this tag, so none after a later one
        // A line end before any digit means this tag's ".*?" cannot reach a digit; the search
        // resumes at the next tag after that line end.
        if (isLineTerminator(piece.at(d))) {
            s = piece.indexOf(kIndexOpen, d);
            continue;
        }
        qsizetype e = d;
        while (e < n && isAsciiDigit(piece.at(e)))
            ++e;
        // lineEnd is recomputed only when the new run ends past it; otherwise the cached value is
        // still the first line end at or after e, because no line end lies between the old and the
        // new run.
        if (lineEnd < e) {
            lineEnd = e;
            while (lineEnd < n && !isLineTerminator(piece.at(lineEnd)))
                ++lineEnd;
        }
        // closeAt is searched again only when it lies before this run; -1 is kept, since no
        // closing tag after an earlier point means none after a later one.
        if (closeAt != -1 && closeAt < e)
            closeAt = piece.indexOf(kSpanClose, e);
        if (closeAt == -1)
            return QString(); // no closing tag after this run, nor after a later one
        // The whole closing tag must end by the line end, because neither ".*" nor </span> can
        // cross a line terminator.
        if (closeAt + kSpanClose.size() <= lineEnd)
            return piece.mid(d, e - d).toString();
        s = piece.indexOf(kIndexOpen, e);
    }
    return QString();
}

// Cuts the page at every kSeparator into pieces (the text before the first separator is a piece
// too), flattens each one, and for a piece naming any of the applications reads one place and
// records it for every such application, in the order of applications. E.g. a piece with
// adam-id="5", adam-id="9" and index 3, with applications [9, 5], yields Find{9, 3} then Find{5,
// 3}. A piece whose place cannot be read as an int yields nothing.
QList<MDRankParser::Find> MDRankParser::scanPage(const QString &page, const QList<qint64> &applications)
{
    QList<Find> finds;
    QList<QString> names;
    // Identifiers are turned into decimal text once, to be compared with the text adamIds returns
    // as written.
    names.reserve(applications.size());
    for (qint64 application : applications)
        names.append(QString::number(application));

    const QStringView text(page);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(kSeparator, start);
        if (end < 0)
            end = text.size();
        const QString flat = flattenPiece(text.mid(start, end - start));
        const QSet<QString> ids = adamIds(flat);
        if (!ids.isEmpty()) {
            // The place is read lazily, once per piece and only when some application is in it,
            // since positionInPiece scans the whole piece.
            bool positionRead = false;
            std::optional<int> place;
            for (qsizetype i = 0; i < applications.size(); ++i) {
                if (!ids.contains(names.at(i)))
                    continue;
                if (!positionRead) {
                    positionRead = true;
                    bool ok = false;
                    const int value = positionInPiece(flat).toInt(&ok);
                    if (ok)
                        place = value;
                }
                if (place)
                    finds.append(Find{applications.at(i), *place});
            }
        }
        // The piece that reaches the page's end is the last one; a page ending in a separator
        // gives one last empty piece first.
        if (end == text.size())
            break;
        start = end + kSeparator.size();
    }
    return finds;
}

// Writes each find of one page as a ranks row for the entry's store, category and pop, which must
// all be set since they are dereferenced. An empty list opens no transaction. The first failed
// statement stops the loop, and SQLite's message is returned without a commit.
bool MDRankParser::saveFinds(const MDTop &top, const QList<Find> &finds, QString *error)
{
    if (finds.isEmpty())
        return true;
    MDWriteTransaction transaction(m_db);
    if (!transaction.isActive()) {
        *error = transaction.error();
        return false;
    }
    SqlStatement insert(m_db, "INSERT INTO ranks (store_id, category_id, application_id, pop_id, place, date) VALUES (?, ?, ?, ?, ?, ?)");
    const QString day = MDDate::dbDateRepresentation(now());
    // An invalid statement leaves ok false, so no row is tried and the error comes from the
    // database handle.
    bool ok = insert.isValid();
    for (const Find &find : finds) {
        if (!ok)
            break;
        // A chart longer than asked for, or a page's odd position, is no place the database keeps.
        if (find.place < 1 || find.place > MDRowRules::maxPlace)
            continue;
        insert.reset();
        insert.bind(1, top.store()->identifier());
        insert.bind(2, top.category()->identifier());
        insert.bind(3, find.application);
        insert.bind(4, top.pop()->identifier());
        insert.bind(5, find.place);
        insert.bind(6, day);
        ok = insert.exec();
    }
    if (!ok) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    if (!transaction.commit()) {
        *error = transaction.error();
        return false;
    }
    return true;
}

// parse writes "Unknown" at its start, so that status or no status at all reads as a success; any
// other status, such as "Canceled" or a failure count, is returned as it is.
QString MDRankParser::completionText()
{
    const QString status = Settings::stringValue(kStatusKey);
    return status.isEmpty() || status == QLatin1String("Unknown") ? QCoreApplication::translate("MDRankParser", "Ranks checked successfully") : status;
}

bool MDRankParser::parse()
{
    // Resume window: the update period, or two hours without one.
    int hours = Settings::intValue(QStringLiteral("Update Ranks Every"), 0);
    if (hours <= 0)
        hours = 2;
    const QDateTime last = Settings::value(kLastUpdateKey).toDateTime();
    const QDateTime started = now();
    // E.g. with 2 hours and a last start at 10:00, a run at 11:30 (5400 s ≤ 7200 s) keeps the
    // resume key and one at 12:30 drops it; a missing last time also drops it.
    if (!last.isValid() || last.secsTo(started) > qint64(hours) * 3600) {
        Settings::remove(kResumeKey);
        Settings::sync();
    }
    // The start time is written before any fetch, so even a failing run moves the resume window
    // forward.
    Settings::setValue(kLastUpdateKey, started);
    // "Unknown" stays as the status only if no later branch replaces it; completionText reads it
    // as success.
    Settings::setValue(kStatusKey, QStringLiteral("Unknown"));

    QList<MDTop> entries = chartEntries(m_references);
    // The key is read after a stale one may have been removed, so a run past the window starts
    // from the first entry.
    const QString resumeKey = Settings::stringValue(kResumeKey);
    Run run;
    // The service kind is read once; a change of the setting during the run takes effect on the
    // next run.
    run.legacy = MDStoreService::current() == MDStoreService::Kind::Legacy;
    for (const MDPop &pop : m_references.pops())
        run.pops.append(std::make_shared<MDPop>(pop));
    for (const MDApplication &application : m_references.applications()) {
        run.applications.append(application.identifier());
        // Every application in the reference data is searched for, each tagged with its platform
        // for the current service's per-platform charts.
        run.platforms.insert(application.identifier(), platformOf(application.type()));
    }
    // Storefronts, with their country codes, are needed only by the current service.
    if (!run.legacy)
        run.storefronts = MDStorefronts::load(m_db);

    // Ends the run as failed: cancels the worker, posts a "Ranks" notification and leaves the
    // message as status.
    const auto failRun = [&](const QString &message) {
        setIsCanceled(true);
        notify(QStringLiteral("Ranks"), message);
        Settings::setValue(kStatusKey, message);
        Settings::sync();
        return false;
    };

    for (MDTop &entry : entries) {
        if (isCanceled()) {
            Settings::setValue(kStatusKey, QStringLiteral("Canceled"));
            break;
        }
        setPhase(entry.name());
        // Entries ordered before the resume key by MDCompare::text are skipped but still counted
        // for progress; an entry whose name equals the key is fetched again.
        if (!resumeKey.isEmpty() && MDCompare::text(entry.name(), resumeKey) < 0) {
            advanceProgress(1);
            continue;
        }
        const EntryResult result = run.legacy ? fetchLegacyEntry(entry, run) : fetchCurrentEntry(entry, run);
        if (result.kind == EntryResult::Kind::Failed)
            return failRun(result.message); // the resume key stays
        if (result.kind == EntryResult::Kind::Canceled) {
            setIsCanceled(true);
            Settings::setValue(kStatusKey, QStringLiteral("Canceled"));
            break;
        }
        // The key is saved and synced after every finished entry, so a later failure resumes after
        // this entry.
        Settings::setValue(kResumeKey, entry.name());
        Settings::sync();
        advanceProgress(1);
    }

    // The resume key is dropped after a cancel or a complete pass; only the failure return above
    // keeps it.
    Settings::remove(kResumeKey);
    if (!isCanceled()) {
        // The legacy page is asked once per chart kind; the current services are counted by chart.
        const QString counted = run.legacy ? QStringLiteral("requests") : QStringLiteral("charts");
        // E.g. 4 of 4 requests failing fails the run; 1 of 4 leaves a status like "Ranks checked
        // with 1 of 4 charts failing (...)"; a run with no requests counts as success.
        if (run.requests > 0 && run.failures == run.requests) {
            return failRun(QStringLiteral("Ranks not checked: every request failed (%1)").arg(run.lastFailure));
        }
        if (run.failures > 0) {
            QString text = QStringLiteral("Ranks checked with %1 of %2 %3 failing").arg(run.failures).arg(run.requests).arg(counted);
            if (run.throttled > 0)
                text += QStringLiteral(", %1 \"too many requests\" answers").arg(run.throttled);
            Settings::setValue(kStatusKey, QStringLiteral("%1 (%2)").arg(text, run.lastFailure));
        } else {
            Settings::setValue(kStatusKey, QStringLiteral("Ranks checked successfully"));
        }
    }
    Settings::sync();
    return true;
}

// Asks the old chart page once per chart kind. A cancel returns before the request is counted. A
// transport failure ends the whole run; an answer too large or with a non-2xx status is counted as
// failed and the next kind is tried. A readable page is scanned and its finds stored, and a
// storage failure ends the run.
MDRankParser::EntryResult MDRankParser::fetchLegacyEntry(MDTop &entry, Run &run)
{
    for (const auto &pop : std::as_const(run.pops)) {
        // setPop changes the entry itself, so requestAddress, requestHeaders and saveFinds all see
        // the kind being fetched.
        entry.setPop(pop);
        const HttpClient::Response response = http().get(requestAddress(entry), requestHeaders(entry));
        if (response.canceled)
            return EntryResult{EntryResult::Kind::Canceled, {}};
        ++run.requests;
        if (response.failed && !response.tooLarge)
            return EntryResult{EntryResult::Kind::Failed, response.errorDescription};
        if (response.tooLarge) {
            ++run.failures;
            run.lastFailure = QStringLiteral("%1: %2").arg(entry.name(), response.errorDescription);
            continue;
        }
        if (response.status < 200 || response.status > 299) {
            ++run.failures;
            run.lastFailure = QStringLiteral("%1: HTTP status %2").arg(entry.name()).arg(response.status);
            continue;
        }
        const QList<Find> finds = scanPage(response.text(), run.applications);
        QString error;
        if (!saveFinds(entry, finds, &error))
            return EntryResult{EntryResult::Kind::Failed,
                               QStringLiteral("The ranks of %1 could not be stored: %2").arg(entry.name(), error)};
    }
    return EntryResult();
}

// Fetches, per chart kind and platform, the ordered id list of one chart and stores each candidate
// application's place. Each chart counts as one request however many fetches it took. A transport
// or storage failure ends the run, and a cancel ends the entry.
MDRankParser::EntryResult MDRankParser::fetchCurrentEntry(MDTop &entry, Run &run)
{
    const qint64 storeId = entry.store() ? entry.store()->identifier() : -1;
    QString countryCode;
    // The country code comes from the storefront whose identifier matches the entry's store; with
    // several matches the last one wins, and with none it stays empty.
    for (const MDStorefronts::Storefront &storefront : run.storefronts.all())
        if (storefront.identifier == storeId)
            countryCode = storefront.countryCode;
    const int genre = entry.category() ? int(entry.category()->genre()) : 0;
    const bool macStore = entry.category() && isMacCategory(*entry.category());
    // Mac categories fetch only the Mac chart; other categories fetch the iPhone and iPad charts.
    const QList<Platform> platforms = macStore ? QList<Platform>{Platform::Mac} : QList<Platform>{Platform::IPhone, Platform::IPad};

    for (const auto &pop : std::as_const(run.pops)) {
        entry.setPop(pop);
        for (const Platform platform : platforms) {
            const QString chart = chartName(pop->identifier(), platform);
            QList<qint64> candidates;
            // Candidates are the applications whose platform is this chart's; platformOf maps any
            // unknown type to iPhone.
            for (qint64 application : std::as_const(run.applications))
                if (run.platforms.value(application) == platform)
                    candidates.append(application);
            // A chart none of the applications can be in is not asked for.
            if (chart.isEmpty() || candidates.isEmpty())
                continue;
            // The request is counted before the country-code check, so a storefront without a code
            // shows as one failed chart.
            ++run.requests;
            if (countryCode.isEmpty()) {
                ++run.failures;
                run.lastFailure = QStringLiteral("%1: the storefront has no country code").arg(entry.name());
                continue;
            }
            std::optional<QList<qint64>> ids;
            QString failure;
            // The chart service is tried first and the older feed second; the loop ends at the
            // first answer with a readable id list.
            for (const bool olderFeed : {false, true}) {
                const QString address = olderFeed ? chartFeedAddress(countryCode, feedName(pop->identifier(), platform), genre)
                                                  : chartAddress(countryCode, genre, chart);
                const Fetch fetched = fetch(HttpClient::Method::Get, address);
                if (fetched.outcome == Fetch::Outcome::Canceled)
                    return EntryResult{EntryResult::Kind::Canceled, {}};
                if (fetched.outcome == Fetch::Outcome::Failed && !fetched.response.tooLarge)
                    return EntryResult{EntryResult::Kind::Failed, fetched.response.errorDescription};
                // A throttled answer is counted but does not end the entry; the older feed is then
                // tried.
                if (fetched.outcome == Fetch::Outcome::Throttled)
                    ++run.throttled;
                if (fetched.isSuccess())
                    ids = olderFeed ? MDStoreAnswers::readChartFeed(fetched.response.body)
                                    : MDStoreAnswers::readChartIds(fetched.response.body);
                if (ids)
                    break;
                // Where the chart service answers nothing usable, the older feed is asked.
                failure = fetched.outcome == Fetch::Outcome::Throttled ? QStringLiteral("too many requests")
                          : fetched.response.tooLarge                   ? fetched.response.errorDescription
                          : fetched.isSuccess()                         ? QStringLiteral("no chart in the answer")
                                                                        : QStringLiteral("HTTP status %1").arg(fetched.response.status);
            }
            // With both attempts unusable, the reported failure is the older feed's; the entry
            // goes on with the next chart.
            if (!ids) {
                ++run.failures;
                run.lastFailure = QStringLiteral("%1 (%2): %3").arg(entry.name(), pop->name(), failure);
                continue;
            }
            QList<Find> finds;
            for (qint64 application : std::as_const(candidates)) {
                // indexOf gives 0 for the first id, which is stored as place 1; applications
                // absent from the chart get no row.
                const qsizetype index = ids->indexOf(application);
                if (index >= 0)
                    finds.append(Find{application, int(index + 1)});
            }
            QString error;
            if (!saveFinds(entry, finds, &error))
                return EntryResult{EntryResult::Kind::Failed,
                                   QStringLiteral("The ranks of %1 could not be stored: %2").arg(entry.name(), error)};
        }
    }
    return EntryResult();
}

// Only "mac" and "ipad" are matched exactly; any other type, empty included, counts as iPhone.
MDRankParser::Platform MDRankParser::platformOf(const QString &type)
{
    if (type == QLatin1String("mac"))
        return Platform::Mac;
    if (type == QLatin1String("ipad"))
        return Platform::IPad;
    return Platform::IPhone;
}

namespace {

// One row per chart kind; the arrays are indexed by int(Platform), so their order must match the
// enum values 0, 1 and 2.
struct ChartNames
{
    qint64 pop;
    const char *service[3]; // iPhone, iPad, Mac: the chart service's names
    const char *feed[3];    // the same charts in the older feed
};

// Chart kinds 27, 30 and 38: free, paid and grossing.
const ChartNames kChartNames[] = {
    {27, {"freeAppsV2", "freeIpadApplications", "freeMacAppsV2"},
     {"topfreeapplications", "topfreeipadapplications", "topfreemacapps"}},
    {30, {"paidApplications", "paidIpadApplications", "toppaidmacapps"},
     {"toppaidapplications", "toppaidipadapplications", "toppaidmacapps"}},
    {38, {"appsByRevenue", "ipadAppsByRevenue", "topgrossingmacapps"},
     {"topgrossingapplications", "topgrossingipadapplications", "topgrossingmacapps"}},
};

} // namespace

// Linear search over the three kinds; an unknown kind yields an empty name, which
// fetchCurrentEntry takes as a chart not to ask for.
QString MDRankParser::chartName(qint64 pop, Platform platform)
{
    for (const ChartNames &names : kChartNames)
        if (names.pop == pop)
            return QString::fromLatin1(names.service[int(platform)]);
    return QString();
}

// Same search, over the older feed's names.
QString MDRankParser::feedName(qint64 pop, Platform platform)
{
    for (const ChartNames &names : kChartNames)
        if (names.pop == pop)
            return QString::fromLatin1(names.feed[int(platform)]);
    return QString();
}

// The country code is lower-cased in the address, and the query caps the list at 200 entries.
QString MDRankParser::chartAddress(const QString &countryCode, int genre, const QString &chart)
{
    return Config::itunesUrl()
        + QStringLiteral("/WebObjects/MZStoreServices.woa/ws/charts?cc=%1&g=%2&name=%3&limit=200")
              .arg(countryCode.toLower())
              .arg(genre)
              .arg(chart);
}

// The older feed's JSON address for the same chart, with the same lower-cased country code and
// 200-entry limit.
QString MDRankParser::chartFeedAddress(const QString &countryCode, const QString &feed, int genre)
{
    return Config::itunesUrl()
        + QStringLiteral("/%1/rss/%2/limit=200/genre=%3/json").arg(countryCode.toLower(), feed).arg(genre);
}
