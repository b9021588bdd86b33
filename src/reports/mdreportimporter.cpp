#include "mdreportimporter.h"

#include "mdreportformat.h"

#include <QFile>

#include <string_view>
#include <vector>

namespace {

using MDReportFormat::Layout;

std::string_view view(const QByteArray &data, qsizetype from, qsizetype to)
{
    return std::string_view(data.constData() + from, size_t(to - from));
}

std::string_view view(const QByteArray &data)
{
    return std::string_view(data.constData(), size_t(data.size()));
}

// Splits a line at tabs, keeping at most maxFields fields; answers the number of columns
// (which may be more than were kept).
int splitFields(std::string_view line, std::string_view *fields, int maxFields)
{
    int count = 0;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        const size_t end = tab == std::string_view::npos ? line.size() : tab;
        if (count < maxFields)
            fields[count] = line.substr(start, end - start);
        ++count;
        if (tab == std::string_view::npos)
            return count;
        start = tab + 1;
    }
}

void bindText(sqlite3_stmt *statement, int index, std::string_view text)
{
    // The text lives in the file's buffer until the statement has run.
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC);
}

MDImportResult failed(MDImportResult::Status status, const QString &error)
{
    MDImportResult result;
    result.status = status;
    result.error = error;
    return result;
}

} // namespace

MDReportImporter::MDReportImporter(sqlite3 *db)
    : m_db(db)
{
}

MDReportImporter::~MDReportImporter()
{
    if (m_inBatch)
        rollback();
}

bool MDReportImporter::prepare(QString *error)
{
    if (m_prepared)
        return true;
    m_remove = SqlStatement(m_db, "DELETE FROM sales WHERE apple_id = ? AND date >= ? AND date <= ?");
    m_insert = SqlStatement(m_db,
                            "INSERT INTO sales (developer, application_name, application_id, apple_id, "
                            "type_id, units, currency_code, country_code, price, royalty, date, "
                            "royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, "
                            "royalty_in_aud, royalty_in_cad) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    m_existing = SqlStatement(m_db, "SELECT account FROM applications WHERE id = ?");
    m_upsert = SqlStatement(m_db, "INSERT OR REPLACE INTO applications (id, name, type, account) VALUES (?, ?, ?, ?)");
    if (!m_remove.isValid() || !m_insert.isValid() || !m_existing.isValid() || !m_upsert.isValid()) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_remove = SqlStatement();
        m_insert = SqlStatement();
        m_existing = SqlStatement();
        m_upsert = SqlStatement();
        return false;
    }
    m_prepared = true;
    return true;
}

MDTierTable &MDReportImporter::tiers(int version)
{
    auto &table = m_tiers[version];
    if (!table)
        table = std::make_shared<MDTierTable>(m_db, version);
    return *table;
}

bool MDReportImporter::begin(QString *error)
{
    if (m_inBatch)
        return true;
    // The tiers are read afresh inside the transaction.
    m_tiers.clear();
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    m_inBatch = true;
    return true;
}

bool MDReportImporter::commit(QString *error)
{
    if (!m_inBatch)
        return true;
    m_remove.reset();
    m_insert.reset();
    m_existing.reset();
    m_upsert.reset();
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        rollback();
        return false;
    }
    m_inBatch = false;
    return true;
}

void MDReportImporter::rollback()
{
    m_remove.reset();
    m_insert.reset();
    m_existing.reset();
    m_upsert.reset();
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inBatch = false;
}

MDImportResult MDReportImporter::importFile(const QString &path, const QString &account)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(MDImportResult::Unreadable, QStringLiteral("Cannot read the file: %1").arg(file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed(MDImportResult::Unreadable, QStringLiteral("Cannot read the file: %1").arg(file.errorString()));
    return importData(data, account);
}

MDImportResult MDReportImporter::importData(const QByteArray &data, const QString &account)
{
    MDImportResult result;
    if (data.isEmpty()) {
        result.status = MDImportResult::Empty;
        return result;
    }
    if (!data.isValidUtf8())
        return failed(MDImportResult::Unreadable, QStringLiteral("The file is not UTF-8 text"));

    // Lines at line feeds; a carriage return before one belongs to the line end, not the data.
    std::vector<std::string_view> lines;
    lines.reserve(size_t(data.size() / 120 + 4));
    qsizetype start = 0;
    while (start <= data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        qsizetype stop = end;
        if (stop > start && data[stop - 1] == '\r')
            --stop;
        lines.push_back(view(data, start, stop));
        start = end + 1;
    }
    // The header, then the empty line after a final line feed, are not data.
    lines.erase(lines.begin());
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.empty()) {
        result.status = MDImportResult::Empty;
        return result;
    }

    // The layout and the period, from the first data line.
    constexpr int kMaxColumns = 21;
    std::string_view fields[kMaxColumns];
    const Layout *layout = nullptr;
    {
        const int count = splitFields(lines.front(), fields, kMaxColumns);
        const Layout &a = MDReportFormat::layoutA();
        const Layout &b = MDReportFormat::layoutB();
        if (count > a.endDate) {
            result.beginDate = MDReportFormat::parseDate(fields[a.beginDate], true);
            result.endDate = MDReportFormat::parseDate(fields[a.endDate], true);
            if (result.beginDate.isValid() && result.endDate.isValid())
                layout = &a;
        }
        if (!layout && count > b.endDate) {
            result.beginDate = MDReportFormat::parseDate(fields[b.beginDate], false);
            result.endDate = MDReportFormat::parseDate(fields[b.endDate], false);
            if (result.beginDate.isValid() && result.endDate.isValid())
                layout = &b;
        }
    }
    if (!layout)
        return failed(MDImportResult::UnreadableDates,
                      QStringLiteral("The report's dates cannot be read; nothing was imported"));
    result.layout = layout->name;

    // The lines to import, and the products in order of first appearance.
    struct Line
    {
        std::string_view developer, name, vendorId, appleId, typeCode, currency, country;
        int units;
        double royalty, price;
    };
    struct Product
    {
        int id;
        std::string_view name;
        std::string_view typeCode;
    };
    std::vector<Line> imported;
    imported.reserve(lines.size());
    std::vector<std::string_view> appleIds;          // distinct, as text
    QHash<QByteArray, bool> seenAppleIds;
    std::vector<Product> products;                    // distinct by the integer id
    QHash<int, size_t> productIndex;
    for (const std::string_view &line : lines) {
        if (splitFields(line, fields, kMaxColumns) < layout->columns) {
            ++result.linesSkipped;
            continue;
        }
        Line l;
        l.developer = fields[layout->developer];
        l.name = fields[layout->productName];
        l.vendorId = fields[layout->vendorId];
        l.appleId = fields[layout->appleId];
        l.typeCode = fields[layout->typeCode];
        l.currency = fields[layout->currency];
        l.country = fields[layout->country];
        l.units = MDReportFormat::leadingInt(fields[layout->units]);
        l.royalty = MDReportFormat::leadingDouble(fields[layout->royalty]);
        l.price = MDReportFormat::leadingDouble(fields[layout->price]);
        imported.push_back(l);

        const QByteArray appleIdKey = QByteArray::fromRawData(l.appleId.data(), qsizetype(l.appleId.size()));
        if (!seenAppleIds.contains(appleIdKey)) {
            seenAppleIds.insert(QByteArray(appleIdKey.constData(), appleIdKey.size()), true);
            appleIds.push_back(l.appleId);
        }
        const int id = MDReportFormat::leadingInt(l.appleId);
        const auto found = productIndex.constFind(id);
        if (found == productIndex.constEnd()) {
            productIndex.insert(id, products.size());
            products.push_back(Product{id, l.name, l.typeCode});
        } else {
            // Each line rewrites its product whole, so the last line's name and type stay.
            products[*found].name = l.name;
            products[*found].typeCode = l.typeCode;
        }
    }

    QString failure;
    const auto check = [&](int rc) {
        if (failure.isEmpty() && rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            failure = QString::fromUtf8(sqlite3_errmsg(m_db));
        return failure.isEmpty();
    };

    // All or nothing: a transaction of its own, or the batch's (which a failure ends whole).
    if (!m_inBatch) {
        if (!check(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)))
            return failed(MDImportResult::DatabaseError, QStringLiteral("The database cannot be written: %1").arg(failure));
        m_tiers.clear(); // read within this file's transaction
    }
    if (!prepare(&failure))
        check(SQLITE_ERROR);

    const QByteArray beginText = result.beginDate.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray endText = result.endDate.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    for (size_t i = 0; i < appleIds.size() && failure.isEmpty(); ++i) {
        sqlite3_stmt *h = m_remove.handle();
        sqlite3_reset(h);
        bindText(h, 1, appleIds[i]);
        bindText(h, 2, view(beginText));
        bindText(h, 3, view(endText));
        check(sqlite3_step(h));
        sqlite3_reset(h);
    }

    if (failure.isEmpty()) {
        MDTierTable &tierTable = tiers(MDReportFormat::tierVersionForDay(result.beginDate));
        sqlite3_stmt *h = m_insert.handle();
        for (size_t i = 0; i < imported.size() && failure.isEmpty(); ++i) {
            const Line &l = imported[i];
            sqlite3_reset(h);
            bindText(h, 1, l.developer);
            bindText(h, 2, l.name);
            bindText(h, 3, l.vendorId);
            bindText(h, 4, l.appleId);
            bindText(h, 5, l.typeCode);
            sqlite3_bind_int(h, 6, l.units);
            bindText(h, 7, l.currency);
            bindText(h, 8, l.country);
            sqlite3_bind_double(h, 9, l.price);
            sqlite3_bind_double(h, 10, l.royalty);
            bindText(h, 11, view(beginText));
            const MDTierTable::Conversion conversion = tierTable.conversion(l.currency, l.royalty);
            for (int c = 0; c < 6; ++c)
                sqlite3_bind_double(h, 12 + c, conversion[size_t(c)]);
            if (check(sqlite3_step(h)))
                ++result.linesImported;
        }
        sqlite3_reset(h);
    }

    if (failure.isEmpty()) {
        // Every line rewrites its product; only the last line of each product decides the
        // final row, and a manual import keeps the account the product had before the file.
        for (size_t i = 0; i < products.size() && failure.isEmpty(); ++i) {
            const Product &p = products[i];
            QString productAccount = account.isNull() ? QStringLiteral("") : account;
            if (account.isEmpty()) {
                m_existing.reset();
                m_existing.bind(1, p.id);
                const int rc = sqlite3_step(m_existing.handle());
                if (rc == SQLITE_ROW && !m_existing.columnIsNull(0))
                    productAccount = m_existing.columnText(0);
                else
                    check(rc);
                m_existing.reset();
            }
            m_upsert.reset();
            m_upsert.bind(1, p.id);
            bindText(m_upsert.handle(), 2, p.name);
            m_upsert.bind(3, MDReportFormat::productType(p.typeCode));
            m_upsert.bind(4, productAccount);
            check(sqlite3_step(m_upsert.handle()));
            m_upsert.reset();
        }
    }

    if (failure.isEmpty() && !m_inBatch)
        check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr));
    if (!failure.isEmpty()) {
        rollback();
        return failed(MDImportResult::DatabaseError,
                      QStringLiteral("The report could not be imported, nothing was changed: %1").arg(failure));
    }
    result.status = MDImportResult::Imported;
    return result;
}
