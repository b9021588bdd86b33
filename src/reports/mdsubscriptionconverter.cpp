/*
 * Converts the proceeds of subscription snapshot rows whose proceeds_in_usd is still NULL, using
 * MDRevenueConverter::convertRoyalty() and writeConversion(). It works inside the transaction that
 * MDRevenueConverter::convert() holds and neither opens nor commits one, so when it returns an
 * error the caller abandons the whole pass.
 */
#include "mdsubscriptionconverter.h"

#include "mdrevenueconverter.h"
#include "mdsubscriptionimporter.h"

#include "storage/sqlstatement.h"

#include <QSet>

namespace {

// Rows with proceeds that have no converted value yet; proceeds of 0 are written as 0.
const char *const kPending = "FROM subscription_snapshots WHERE proceeds_in_usd IS NULL";

QDate dayOf(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

MDSubscriptionConverter::MDSubscriptionConverter(sqlite3 *db)
    : m_db(db)
{
}

bool MDSubscriptionConverter::needsRates(const MDExchangeRates &rates) const
{
    // The same test as MDRevenueConverter::needsRates(): the first valid pending day that the
    // rates don't cover means true, and days that don't parse are skipped.
    SqlStatement days(m_db, QStringLiteral("SELECT DISTINCT date %1").arg(QLatin1String(kPending)));
    bool pending = false;
    while (days.next()) {
        pending = true;
        const QDate day = dayOf(days.columnText(0));
        if (day.isValid() && !rates.covers(day))
            return true;
    }
    return pending && rates.isEmpty();
}

MDSubscriptionConverter::Result MDSubscriptionConverter::convert(const MDExchangeRates &rates)
{
    Result result;
    SqlStatement pending(m_db, QStringLiteral("SELECT rowid, proceeds_currency, date, proceeds %1").arg(QLatin1String(kPending)));
    QStringList assignments;
    // The SET list follows proceedsColumns(), whose order matches displayCurrencies(), so
    // writeConversion() binds each value into the right column by position.
    for (const char *column : MDSubscriptionImporter::proceedsColumns())
        assignments << QStringLiteral("%1 = ?").arg(QLatin1String(column));
    SqlStatement update(m_db, QStringLiteral("UPDATE subscription_snapshots SET %1 WHERE rowid = ?")
                                  .arg(assignments.join(QStringLiteral(", "))));
    struct Row
    {
        qint64 rowid;
        MDRevenueConverter::Conversion conversion;
    };
    QList<Row> rows;
    QSet<QString> missing;
    // Rows are gathered before any update, so the pending select finishes before any row leaves
    // its NULL condition.
    while (pending.next()) {
        const QDate day = dayOf(pending.columnText(2));
        if (!day.isValid() || !rates.covers(day)) {
            ++result.waiting;
            continue;
        }
        const QString currency = pending.columnText(1);
        Row row{pending.columnInt64(0), {}};
        // A row that fails keeps its NULLs, so every later pass selects it and counts it as
        // unconverted again.
        if (!MDRevenueConverter::convertRoyalty(pending.columnDouble(3), currency, day, rates, &row.conversion)) {
            ++result.unconverted;
            missing.insert(currency.isEmpty() ? QStringLiteral("(no currency)") : currency);
            continue;
        }
        rows << row;
    }
    for (const Row &row : std::as_const(rows)) {
        if (!MDRevenueConverter::writeConversion(update, row.conversion, row.rowid)) {
            result.error = update.errorMessage();
            return result;
        }
    }
    result.converted = int(rows.size());
    result.missingCurrencies = QStringList(missing.cbegin(), missing.cend());
    result.missingCurrencies.sort();
    return result;
}
