/*
 * Gives sales lines and subscription rows that have no converted proceeds their values in the six
 * display currencies. convertPendingRevenue() loads the cached exchange rates and the learnt
 * proceeds currencies, and downloads rates only when forced or when needsRates() finds a pending
 * day they don't cover. It then hands both to convert(). convert() reads every pending sales row,
 * computes its six values with convertRoyalty() and writes them with writeConversion(). It then
 * lets MDSubscriptionConverter do the same for subscription rows, all in one write transaction
 * that commits or is abandoned as a whole. MDRevenueConversion gathers the counts and turns them
 * into messages.
 */
#include "mdrevenueconverter.h"

#include "mdsubscriptionconverter.h"

#include "platform/httpclient.h"
#include "storage/mdwritetransaction.h"
#include "storage/sqlstatement.h"

#include <QSet>

#include <cmath>

namespace {

// Rows with proceeds and no converted value. NULLs count as 0.
const char *const kPendingCondition =
    "royalty <> 0 AND IFNULL(royalty_in_usd, 0) = 0 AND IFNULL(royalty_in_eur, 0) = 0 "
    "AND IFNULL(royalty_in_gbp, 0) = 0 AND IFNULL(royalty_in_jpy, 0) = 0 "
    "AND IFNULL(royalty_in_aud, 0) = 0 AND IFNULL(royalty_in_cad, 0) = 0";

// numerator / denominator rounded half away from zero; denominator > 0.
__int128 roundedQuotient(__int128 numerator, __int128 denominator)
{
    // Rounds the magnitude and then restores the sign, so halves go away from zero on both sides:
    // 7/2 gives (14+2)/4 = 4, and -5/2 gives -((10+2)/4) = -3.
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    const __int128 quotient = (2 * magnitude + denominator) / (2 * denominator);
    return negative ? -quotient : quotient;
}

QString lineCount(int count)
{
    // Singular only for exactly 1; a count of 0 reads as "0 lines".
    return count == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(count);
}

QString subscriptionRowCount(int count)
{
    return count == 1 ? QStringLiteral("1 subscription row") : QStringLiteral("%1 subscription rows").arg(count);
}

} // namespace

QStringList MDRevenueConversion::messages() const
{
    // Lines come in a fixed order: the error, sales lines converted, subscription rows converted,
    // lines waiting (after convert() this count includes waiting subscription rows), then the
    // unknown-revenue text.
    QStringList lines;
    if (!error.isEmpty())
        lines << error;
    if (convertedLines > 0)
        lines << QStringLiteral("Revenue of %1 converted with the euro reference rates").arg(lineCount(convertedLines));
    if (convertedSubscriptionRows > 0)
        lines << QStringLiteral("Proceeds of %1 converted with the euro reference rates")
                     .arg(subscriptionRowCount(convertedSubscriptionRows));
    if (waitingLines > 0)
        lines << QStringLiteral("%1 waiting for the exchange rates of their day").arg(lineCount(waitingLines));
    const QString unconverted = notificationText();
    if (!unconverted.isEmpty())
        lines << unconverted;
    return lines;
}

QString MDRevenueConversion::notificationText() const
{
    // When both kinds of unconverted rows exist, the two sentences are joined by "; " into one
    // text, and each names its missing currencies joined by ", ".
    QStringList texts;
    if (unconvertedLines > 0)
        texts << QStringLiteral("Revenue of %1 unknown: no exchange rate for %2")
                     .arg(lineCount(unconvertedLines), missingCurrencies.join(QStringLiteral(", ")));
    if (unconvertedSubscriptionRows > 0)
        texts << QStringLiteral("Proceeds of %1 unknown: no exchange rate for %2")
                     .arg(subscriptionRowCount(unconvertedSubscriptionRows),
                          missingSubscriptionCurrencies.join(QStringLiteral(", ")));
    return texts.join(QStringLiteral("; "));
}

const std::array<const char *, 6> &MDRevenueConverter::displayCurrencies()
{
    // The same order as MDSubscriptionImporter::proceedsColumns(), because writeConversion() binds
    // the values by position.
    static const std::array<const char *, 6> codes{"USD", "EUR", "GBP", "JPY", "AUD", "CAD"};
    return codes;
}

MDRevenueConverter::MDRevenueConverter(sqlite3 *db)
    : m_db(db)
{
}

bool MDRevenueConverter::convertRoyalty(double royalty, const QString &currency, const QDate &day,
                                        const MDExchangeRates &rates, Conversion *conversion)
{
    // The proceeds currency is looked up first, so an unknown currency fails before any display
    // value is computed.
    MDExchangeRates::Rate source = 0;
    if (!rates.rate(currency, day, &source))
        return false;
    // Proceeds are decimals of at most six places; as millionths they are exact.
    const __int128 micros = std::llround(royalty * double(MDExchangeRates::kScale));
    const auto &codes = displayCurrencies();
    // If a display currency has no rate on the day, this returns false with the earlier entries
    // already filled; both callers then drop the row and count it as unconverted.
    for (size_t i = 0; i < codes.size(); ++i) {
        MDExchangeRates::Rate target = 0;
        if (!rates.rate(QString::fromLatin1(codes[i]), day, &target))
            return false;
        // JPY is kept in whole yen and every other currency in cents. With both rates scaled by
        // kScale, proceeds of 10 at a source rate of 2 and a target rate of 1 give
        // 10·kScale·1·kScale·100 over 2·kScale·kScale = 500 cents, stored as 5.00. The scale
        // cancels, and __int128 holds the product of the scaled factors.
        const bool yen = qstrcmp(codes[i], "JPY") == 0;
        const __int128 unitsPerMajor = yen ? 1 : 100;
        // royalty / source * target, in cents (or yen), rounded once.
        const __int128 minor = roundedQuotient(micros * target * unitsPerMajor,
                                               __int128(source) * MDExchangeRates::kScale);
        (*conversion)[i] = double(qint64(minor)) / double(qint64(unitsPerMajor));
    }
    return true;
}

bool MDRevenueConverter::writeConversion(SqlStatement &update, const Conversion &conversion, qint64 rowid)
{
    // Resetting first lets one prepared update serve every row in turn.
    update.reset();
    for (size_t i = 0; i < conversion.size(); ++i)
        update.bind(int(i) + 1, conversion[i]);
    update.bind(int(conversion.size()) + 1, rowid);
    return update.exec();
}

bool MDRevenueConverter::needsRates(const MDExchangeRates &rates) const
{
    // Only the distinct days of pending rows are checked, and the first valid day the rates don't
    // cover ends the search with true.
    SqlStatement days(m_db, QStringLiteral("SELECT DISTINCT date FROM sales WHERE %1").arg(QLatin1String(kPendingCondition)));
    bool pending = false;
    while (days.next()) {
        pending = true;
        const QDate day = QDate::fromString(days.columnText(0), QStringLiteral("yyyy-MM-dd"));
        // Days that don't parse are skipped, so pending rows that have only bad dates ask for
        // rates only when there are no rates at all.
        if (day.isValid() && !rates.covers(day))
            return true;
    }
    // Even when every sales day is covered, subscription rows may still need rates.
    return (pending && rates.isEmpty()) || MDSubscriptionConverter(m_db).needsRates(rates);
}

MDRevenueConversion MDRevenueConverter::convert(const MDExchangeRates &rates,
                                                const MDProceedsCurrencies &proceedsCurrencies)
{
    MDRevenueConversion result;
    // Reading and writing in one transaction: no import can replace a row in between.
    MDWriteTransaction transaction(m_db);
    // If the transaction can't start, nothing is read and every count stays 0.
    if (!transaction.isActive()) {
        result.error = QStringLiteral("The revenue could not be converted: %1").arg(transaction.error());
        return result;
    }
    SqlStatement pending(m_db, QStringLiteral("SELECT rowid, currency_code, country_code, date, royalty FROM sales WHERE %1")
                                   .arg(QLatin1String(kPendingCondition)));
    SqlStatement update(m_db,
                        "UPDATE sales SET royalty_in_usd = ?, royalty_in_eur = ?, royalty_in_gbp = ?, "
                        "royalty_in_jpy = ?, royalty_in_aud = ?, royalty_in_cad = ? WHERE rowid = ?");
    // If either statement fails to prepare, this returns before any row is read, with SQLite's own
    // message.
    if (!pending.isValid() || !update.isValid()) {
        result.error = QStringLiteral("The revenue could not be converted: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return result;
    }
    struct Row
    {
        qint64 rowid;
        Conversion conversion;
    };
    // Conversions are collected first and written only after the select has stepped past its last
    // row, so no update runs while the select is still walking the rows it changes.
    QList<Row> rows;
    QSet<QString> missing;
    while (pending.next()) {
        const QDate day = QDate::fromString(pending.columnText(3), QStringLiteral("yyyy-MM-dd"));
        // The currency comes from the learnt proceeds currencies, looked up by the row's country
        // code and currency code.
        const QString currency = proceedsCurrencies.currencyFor(pending.columnText(2), pending.columnText(1));
        // A day that doesn't parse also counts as waiting rather than unconverted, so the row is
        // selected again by every later pass.
        if (!day.isValid() || !rates.covers(day)) {
            ++result.waitingLines;
            continue;
        }
        Row row{pending.columnInt64(0), {}};
        if (!convertRoyalty(pending.columnDouble(4), currency, day, rates, &row.conversion)) {
            ++result.unconvertedLines;
            // Each missing currency is named once, however many rows lack it; an empty code is
            // shown as "(no currency)".
            missing.insert(currency.isEmpty() ? QStringLiteral("(no currency)") : currency);
            continue;
        }
        rows << row;
    }
    // A failed write abandons the whole transaction, so no converted values and no subscription
    // conversions apply. The waiting and unconverted counts gathered so far are still returned.
    for (const Row &row : std::as_const(rows)) {
        if (!writeConversion(update, row.conversion, row.rowid)) {
            result.error = QStringLiteral("The revenue could not be converted: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
            result.convertedLines = 0;
            return result; // rolled back
        }
    }
    // Subscription rows are converted inside the same open transaction, so sales values and
    // subscription values commit together or not at all.
    const MDSubscriptionConverter::Result subscriptions = MDSubscriptionConverter(m_db).convert(rates);
    if (!subscriptions.error.isEmpty()) {
        result.error = QStringLiteral("The revenue could not be converted: %1").arg(subscriptions.error);
        return result; // rolled back
    }
    if (!transaction.commit()) {
        result.error = QStringLiteral("The revenue could not be converted: %1").arg(transaction.error());
        return result;
    }
    // The converted counts and the named currencies are set only after the commit, so an error
    // result never reports converted rows.
    result.convertedLines = int(rows.size());
    result.missingCurrencies = QStringList(missing.cbegin(), missing.cend());
    result.missingCurrencies.sort();
    result.convertedSubscriptionRows = subscriptions.converted;
    result.unconvertedSubscriptionRows = subscriptions.unconverted;
    result.missingSubscriptionCurrencies = subscriptions.missingCurrencies;
    result.waitingLines += subscriptions.waiting;
    return result;
}

MDRevenueConversion MDRevenueConverter::convertPendingRevenue(HttpClient *http, bool forceFetch,
                                                              const QStringList &reportFiles)
{
    MDExchangeRates rates;
    rates.load();
    MDProceedsCurrencies proceedsCurrencies;
    proceedsCurrencies.load();
    // Proceeds currencies are learnt from every given report file and saved only when at least one
    // file added something.
    bool learnt = false;
    for (const QString &path : reportFiles)
        learnt |= proceedsCurrencies.learnFromFile(path);
    if (learnt)
        proceedsCurrencies.save();

    bool fetched = false;
    QString fetchError;
    // Without an HTTP client nothing is downloaded, even with forceFetch. When the fetch fails,
    // convert() still runs on the cached rates.
    if (http && (forceFetch || needsRates(rates))) {
        fetched = rates.fetch(*http, &fetchError);
    }
    MDRevenueConversion result = convert(rates, proceedsCurrencies);
    result.fetched = fetched;
    // A fetch error comes first, on its own line above any conversion error.
    if (!fetchError.isEmpty())
        result.error = result.error.isEmpty() ? fetchError : fetchError + QLatin1Char('\n') + result.error;
    return result;
}
