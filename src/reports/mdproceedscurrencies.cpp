/*
 * Learns from sales reports in the layout that carries a "Currency of Proceeds" column which
 * storefronts pay proceeds in a currency other than their customers', and answers that per country
 * and customer currency. Entries live in a hash keyed "country/customer currency"; currencyFor
 * falls back to the customer currency when no entry exists. learnFromFile feeds learnFromReport,
 * and load and save keep the hash in a three-column tab-separated file between runs.
 */
#include "mdproceedscurrencies.h"

#include "mdreportformat.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>

#include <string_view>

namespace {

// "Currency of Proceeds" in the layout told apart by its dates in columns 9 and 10.
constexpr int kProceedsCurrencyColumn = 13;

// "MX" and "MXN" give the key "MX/MXN"; save splits the key again at its first slash.
QString keyOf(const QString &country, const QString &currency)
{
    return country + QLatin1Char('/') + currency;
}

// Accepts exactly three upper-case letters: "USD" passes, "usd", "US" and "USD " do not.
bool isCurrencyCode(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
    return code.match(text).hasMatch();
}

std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

} // namespace

QString MDProceedsCurrencies::currencyFor(const QString &countryCode, const QString &customerCurrency) const
{
    // With no entry the customer currency itself is returned, so "MX"/"MXN" gives "MXN" until a
    // report says otherwise.
    return m_currencies.value(keyOf(countryCode, customerCurrency), customerCurrency);
}

bool MDProceedsCurrencies::learnFromReport(const QByteArray &report)
{
    QList<QByteArray> lines = report.split('\n');
    // A report of only a header line, or empty, teaches nothing.
    if (lines.size() < 2)
        return false;
    // Drops the header line, so the layout test below sees a data line.
    lines.removeFirst();
    const MDReportFormat::Layout &layout = MDReportFormat::layoutB();
    bool learnt = false;
    bool layoutChecked = false;
    for (QByteArray line : std::as_const(lines)) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        // Only the first non-empty data line is tested; its verdict holds for the whole report.
        if (!layoutChecked) {
            // The same test as the import: layout A first, then the layout with the column.
            const bool layoutA = fields.size() > 12
                && MDReportFormat::parseDate(view(fields[11]), true).isValid()
                && MDReportFormat::parseDate(view(fields[12]), true).isValid();
            const bool layoutB = fields.size() > 10
                && MDReportFormat::parseDate(view(fields[layout.beginDate]), false).isValid()
                && MDReportFormat::parseDate(view(fields[layout.endDate]), false).isValid();
            // A line that fits layout A, or does not fit layout B, makes the whole report teach
            // nothing.
            if (layoutA || !layoutB)
                return false;
            layoutChecked = true;
        }
        // The line must reach both column 13 and the layout's last column; shorter lines are
        // passed over.
        if (fields.size() <= std::max(kProceedsCurrencyColumn, layout.columns - 1))
            continue;
        const QString customer = QString::fromUtf8(fields[layout.currency]).trimmed();
        const QString country = QString::fromUtf8(fields[layout.country]).trimmed();
        const QString proceeds = QString::fromUtf8(fields[kProceedsCurrencyColumn]).trimmed();
        // A proceeds field that is not a three-letter code, or a blank customer currency, teaches
        // nothing.
        if (!isCurrencyCode(proceeds) || customer.isEmpty())
            continue;
        const QString key = keyOf(country, customer);
        // Only differences are kept; a storefront that now pays in its customers' currency
        // drops its old entry.
        if (proceeds == customer) {
            // remove returns how many entries went, so learnt becomes true only if an entry really
            // existed.
            learnt |= m_currencies.remove(key) > 0;
        } else if (m_currencies.value(key) != proceeds) {
            m_currencies.insert(key, proceeds);
            learnt = true;
        }
    }
    return learnt;
}

bool MDProceedsCurrencies::learnFromFile(const QString &path)
{
    QFile file(path);
    // An unreadable file teaches nothing and returns false, like a report in another layout.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return learnFromReport(file.readAll());
}

QString MDProceedsCurrencies::cachePath()
{
    return QDir(Paths::dataFolder()).filePath(QStringLiteral("proceeds-currencies.tsv"));
}

bool MDProceedsCurrencies::load(const QString &path)
{
    // The open is tested before clear, so a missing or unreadable file leaves the current entries
    // untouched.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_currencies.clear();
    for (const QByteArray &line : file.readAll().split('\n')) {
        // trimmed also drops a trailing carriage return; a line must split into exactly three
        // fields.
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() != 3)
            continue;
        const QString proceeds = QString::fromUtf8(fields[2]);
        // Lines whose third field is not a currency code are ignored; the call returns true even
        // when no line was usable.
        if (isCurrencyCode(proceeds))
            m_currencies.insert(keyOf(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1])), proceeds);
    }
    return true;
}

bool MDProceedsCurrencies::save(const QString &path) const
{
    // Creates the folder first, since QSaveFile cannot open a file in a folder that does not
    // exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old cache intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    for (auto it = m_currencies.constBegin(); it != m_currencies.constEnd(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        text += it.key().left(slash).toUtf8() + '\t' + it.key().mid(slash + 1).toUtf8() + '\t' + it.value().toUtf8() + '\n';
    }
    // A short write returns false without committing; an empty hash writes an empty file.
    return file.write(text) == text.size() && file.commit();
}
