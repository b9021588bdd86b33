#include "mdsyncdata.h"

#include "storage/database.h"
#include "storage/mddate.h"
#include "storage/mdwritetransaction.h"
#include "storage/sqlstatement.h"

#include <QDateTime>
#include <QStringList>

#include <cstring>
#include <optional>

namespace {

// Rows written per transaction: large enough to keep commits rare, small enough that other
// jobs wait for the writer lock only briefly.
constexpr int kRowsPerTransaction = 100000;

// One step of a look-up: 1 a row, 0 none, -1 the look-up failed.
int lookUp(SqlStatement &statement)
{
    const int rc = sqlite3_step(statement.handle());
    const int found = rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    return found;
}

bool step(SqlStatement &statement)
{
    const int rc = sqlite3_step(statement.handle());
    sqlite3_reset(statement.handle());
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

void copyColumns(SqlStatement &to, const SqlStatement &from, int count, int firstParameter = 1, int firstColumn = 0)
{
    for (int i = 0; i < count; ++i)
        sqlite3_bind_value(to.handle(), firstParameter + i, sqlite3_column_value(from.handle(), firstColumn + i));
}

// Binds the current row's columns without copying them: the values stay valid until the
// source statement steps again, and the insert is stepped before that.
void bindColumnsInPlace(sqlite3_stmt *to, sqlite3_stmt *from, int count)
{
    for (int i = 0; i < count; ++i) {
        switch (sqlite3_column_type(from, i)) {
        case SQLITE_INTEGER:
            sqlite3_bind_int64(to, i + 1, sqlite3_column_int64(from, i));
            break;
        case SQLITE_FLOAT:
            sqlite3_bind_double(to, i + 1, sqlite3_column_double(from, i));
            break;
        case SQLITE_TEXT:
            sqlite3_bind_text(to, i + 1, reinterpret_cast<const char *>(sqlite3_column_text(from, i)),
                              sqlite3_column_bytes(from, i), SQLITE_STATIC);
            break;
        case SQLITE_BLOB:
            sqlite3_bind_blob(to, i + 1, sqlite3_column_blob(from, i), sqlite3_column_bytes(from, i), SQLITE_STATIC);
            break;
        default:
            sqlite3_bind_null(to, i + 1);
        }
    }
}

// "INSERT INTO <table> (<its checked columns>[, <more>]) VALUES (?, ...)"; more names
// moreCount further columns.
QString insertInto(MDRowRules::Table table, const char *more = nullptr, int moreCount = 0)
{
    QString columns = QLatin1String(MDRowRules::columns(table));
    if (more)
        columns += QStringLiteral(", ") + QLatin1String(more);
    QStringList marks;
    for (int i = 0; i < MDRowRules::columnCount(table) + moreCount; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(MDRowRules::tableName(table)), columns, marks.join(QStringLiteral(", ")));
}

// The unit of the sales merge: one product's rows of one day, written wholly or not at all.
class SalesUnit
{
public:
    // A row's product (apple_id, column 3) and day (date, column 10), read in place.
    struct Key
    {
        const char *day;
        int dayLength;
        bool productNull;
        const char *product;
        int productLength;
    };

    static Key keyOf(sqlite3_stmt *row)
    {
        Key key;
        key.day = reinterpret_cast<const char *>(sqlite3_column_text(row, 10));
        key.dayLength = sqlite3_column_bytes(row, 10);
        key.productNull = sqlite3_column_type(row, 3) == SQLITE_NULL;
        key.product = reinterpret_cast<const char *>(sqlite3_column_text(row, 3));
        key.productLength = sqlite3_column_bytes(row, 3);
        return key;
    }

    bool hasDay(const Key &key) const
    {
        return m_have && key.dayLength == m_day.size() && std::memcmp(key.day, m_day.constData(), key.dayLength) == 0;
    }

    bool contains(const Key &key) const
    {
        return hasDay(key) && key.productNull == m_productNull && key.productLength == m_product.size()
            && std::memcmp(key.product ? key.product : "", m_product.constData(), key.productLength) == 0;
    }

    // Makes the key's unit the current one, keeping copies of its texts.
    void take(const Key &key)
    {
        m_have = true;
        m_productNull = key.productNull;
        m_product = QByteArray(key.product ? key.product : "", key.productLength);
        m_day = QByteArray(key.day, key.dayLength);
    }

private:
    QByteArray m_product;
    bool m_productNull = false;
    QByteArray m_day;
    bool m_have = false;
};

// Looks the copy's review up locally: by the store's id when it has one, failing that by its
// store, product, title and name. 1 found (local is positioned on it), 0 none, -1 the look-up
// failed; local is the statement that looked last.
int findLocalReview(const SqlStatement &rows, bool hasId, SqlStatement &byId, SqlStatement &byText, SqlStatement **local)
{
    int found = 0;
    if (hasId) {
        copyColumns(byId, rows, 1, 1, 1);
        copyColumns(byId, rows, 1, 2, 9);
        found = lookUp(byId);
        *local = &byId;
    }
    if (found == 0) {
        sqlite3_reset(byId.handle());
        copyColumns(byText, rows, 4);
        found = lookUp(byText);
        *local = &byText;
    }
    return found;
}

// Merges the copy's review into the local one that local is positioned on; changed says
// whether it wrote. mayAdoptId: the local review was found by its text, and the copy's has an
// id. False when a write failed.
bool mergeReview(const SqlStatement &rows, SqlStatement &local, bool mayAdoptId, SqlStatement &adoptId,
                 SqlStatement &takeReply, bool *changed)
{
    const qint64 id = local.columnInt64(0);
    const int localSource = local.columnInt(1);
    const bool localHasReply = !local.columnIsNull(2);
    const QString localReplyDate = local.columnText(2);
    sqlite3_reset(local.handle());
    bool ok = true;
    // The id of the richer service wins: the API's lets the seller reply.
    if (mayAdoptId && rows.columnInt(10) > localSource) {
        copyColumns(adoptId, rows, 2, 1, 9);
        adoptId.bind(3, id);
        ok = step(adoptId);
        *changed = true;
    }
    // The later reply wins, a deleted one (kept with the day of its deletion) included.
    const bool otherHasReply = !rows.columnIsNull(13);
    if (ok && otherHasReply && (!localHasReply || localReplyDate < rows.columnText(13))) {
        copyColumns(takeReply, rows, 4, 1, 11);
        takeReply.bind(5, id);
        ok = step(takeReply);
        *changed = true;
    }
    return ok;
}

} // namespace

// A batch of whole units in one write transaction on the local connection.
class MDSyncData::Batch
{
public:
    explicit Batch(sqlite3 *db) : m_db(db) {}
    // Starts a transaction when none is open; false when none can be.
    bool ensure()
    {
        if (!m_tx) {
            m_tx.emplace(m_db);
            m_rows = 0;
            if (!m_tx->isActive()) {
                m_error = m_tx->error();
                m_tx.reset();
                return false;
            }
        }
        return true;
    }
    void added(int rows = 1) { m_rows += rows; }
    enum class Next { Row, Stop, Failed };
    // Before each row of a table: ends a full batch, stops for a cancel, opens the next batch.
    // Failed (error() says why) or Stop end the table's loop.
    Next beforeRow(bool canceled)
    {
        if (isFull() && !commit())
            return Next::Failed;
        if (canceled)
            return Next::Stop;
        return ensure() ? Next::Row : Next::Failed;
    }
    bool isFull() const { return m_tx && m_rows >= kRowsPerTransaction; }
    bool commit()
    {
        if (!m_tx)
            return true;
        const bool ok = m_tx->commit();
        if (!ok)
            m_error = m_tx->error();
        m_tx.reset();
        return ok;
    }
    void rollback() { m_tx.reset(); }
    // SQLite's message for the BEGIN or COMMIT that failed last.
    QString error() const { return m_error; }

private:
    sqlite3 *m_db;
    QString m_error;
    std::optional<MDWriteTransaction> m_tx;
    int m_rows = 0;
};

void MDSyncData::Counts::add(const Counts &other)
{
    salesRows += other.salesRows;
    salesUnits += other.salesUnits;
    reviews += other.reviews;
    ratings += other.ratings;
    ranks += other.ranks;
    applications += other.applications;
    skippedRows += other.skippedRows;
    refused.add(other.refused);
    complete = complete && other.complete;
}

QString MDSyncData::Counts::notMergedText() const
{
    if (skippedRows <= 0)
        return QString();
    return QStringLiteral("%1 %2 of the shared copy %3 not merged: %4")
        .arg(skippedRows)
        .arg(skippedRows == 1 ? QStringLiteral("row") : QStringLiteral("rows"),
             skippedRows == 1 ? QStringLiteral("was") : QStringLiteral("were"), refused.reasons());
}

MDSyncData::MDSyncData(sqlite3 *originalDB, sqlite3 *syncDB)
    : m_originalDB(originalDB)
    , m_syncDB(syncDB)
{
}

QString MDSyncData::selectFromCopy(MDRowRules::Table table, const char *more) const
{
    QString columns = QLatin1String(MDRowRules::columns(table));
    if (more)
        columns += QStringLiteral(", ") + QLatin1String(more);
    return QStringLiteral("SELECT %1 FROM %2").arg(columns, QLatin1String(MDRowRules::tableName(table)));
}

bool MDSyncData::nextRow(SqlStatement &rows, Batch &batch)
{
    if (!rows.next())
        return false;
    const Batch::Next next = batch.beforeRow(isCanceled());
    if (next == Batch::Next::Failed)
        fail(batch.error());
    return next == Batch::Next::Row;
}

bool MDSyncData::accepts(MDRowRules::Table table, sqlite3_stmt *row)
{
    return accepts(MDRowRules::checkRow(table, row, m_today));
}

bool MDSyncData::accepts(MDRowRules::Fault fault)
{
    if (fault == MDRowRules::Fault::None)
        return true;
    ++m_counts.skippedRows;
    m_counts.refused.add(fault);
    return false;
}

void MDSyncData::fail(const QString &reason)
{
    m_counts.complete = false;
    if (m_error.isEmpty())
        m_error = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
}

void MDSyncData::fail(sqlite3 *db)
{
    fail(QString::fromUtf8(sqlite3_errmsg(db)));
}

bool MDSyncData::copyHasTable(const char *name) const
{
    SqlStatement kind(m_syncDB, "SELECT type FROM sqlite_master WHERE name = ? COLLATE NOCASE");
    kind.bind(1, name);
    if (!kind.next())
        return false;
    // A view under a table's name would run the copy's own SQL: it is not read.
    return kind.columnText(0) == QLatin1String("table");
}

bool MDSyncData::startSync()
{
    m_counts = Counts();
    m_error.clear();
    m_today = QDate::currentDate();
    if (!m_originalDB || !m_syncDB) {
        fail(QStringLiteral("a database is not open"));
        return false;
    }
    syncSales();
    syncReviews();
    syncRatings();
    syncRanks();
    syncApplications();
    if (isCanceled())
        m_counts.complete = false;
    return m_counts.complete;
}

void MDSyncData::syncSales()
{
    if (isCanceled() || !copyHasTable("sales"))
        return;
    // The look-up of a local (product, day) needs its index.
    Database::ensureIndexes(m_originalDB);

    // Columns 0-16 are copied; apple_id (3) and date (10) mark the unit. Day by day, the order
    // the local indexes grow in, so inserting touches few of their pages.
    constexpr MDRowRules::Table table = MDRowRules::Table::Sales;
    SqlStatement rows(m_syncDB, selectFromCopy(table) + QStringLiteral(" ORDER BY date, apple_id"));
    SqlStatement exists(m_originalDB, "SELECT 1 FROM sales WHERE apple_id IS ? AND date = ? LIMIT 1");
    SqlStatement insert(m_originalDB, insertInto(table));
    if (!rows.isValid() || !exists.isValid() || !insert.isValid()) {
        fail(rows.isValid() ? m_originalDB : m_syncDB);
        return;
    }

    Batch batch(m_originalDB);
    SalesUnit unit;
    bool copying = false;
    sqlite3_stmt *const select = rows.handle();
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        // A row left out never opens a unit: its day may even lie outside any real one.
        if (!accepts(table, select))
            continue;
        const SalesUnit::Key key = SalesUnit::keyOf(select);
        if (!unit.contains(key)) {
            // Transactions end, and a cancel stops the merge, only between days: a report day is
            // in the local database wholly or not at all, as after an import, whenever the merge
            // stops.
            if (!unit.hasDay(key)) {
                if (batch.isFull() && !batch.commit()) {
                    fail(batch.error());
                    return;
                }
                if (isCanceled())
                    break;
            }
            if (!batch.ensure()) {
                fail(batch.error());
                return;
            }
            unit.take(key);
            sqlite3_bind_value(exists.handle(), 1, sqlite3_column_value(select, 3));
            sqlite3_bind_text(exists.handle(), 2, key.day, key.dayLength, SQLITE_TRANSIENT);
            const int found = lookUp(exists);
            if (found < 0)
                fail(m_originalDB);
            sqlite3_reset(exists.handle());
            copying = found == 0;
            if (copying)
                ++m_counts.salesUnits;
        }
        if (!copying)
            continue;
        bindColumnsInPlace(insert.handle(), select, MDRowRules::columnCount(table));
        if (!step(insert)) {
            // Drop the half-written batch: the units of it stay missing until the next run.
            fail(m_originalDB);
            batch.rollback();
            return;
        }
        ++m_counts.salesRows;
        batch.added();
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(m_syncDB);
    if (!batch.commit())
        fail(batch.error());
}

void MDSyncData::syncReviews()
{
    if (isCanceled() || !copyHasTable("reviews"))
        return;
    // The look-ups need their indexes.
    Database::ensureStoreIndexes(m_originalDB);
    // Columns 0-8 those the rules check, 9 and 10 the store's review id and where it was read,
    // 11-14 the reply.
    constexpr MDRowRules::Table table = MDRowRules::Table::Reviews;
    const char *const more = "review_id, source, reply_id, reply_text, reply_date, reply_state";
    const int columns = MDRowRules::columnCount(table) + 6;
    SqlStatement rows(m_syncDB, selectFromCopy(table, more));
    // A review is the same when its product and the store's id of it are; failing that, when its
    // store, product, title and name are (reviews stored before they had ids, or read from
    // another service).
    SqlStatement byId(m_originalDB, "SELECT id, source, reply_date FROM reviews WHERE application_id IS ? AND review_id = ? LIMIT 1");
    SqlStatement byText(m_originalDB, "SELECT id, source, reply_date FROM reviews WHERE store_id IS ? AND application_id IS ? "
                                      "AND title IS ? AND name IS ? LIMIT 1");
    SqlStatement insert(m_originalDB, insertInto(table, more, 6));
    SqlStatement adoptId(m_originalDB, "UPDATE reviews SET review_id = ?, source = ? WHERE id = ?");
    SqlStatement takeReply(m_originalDB, "UPDATE reviews SET reply_id = ?, reply_text = ?, reply_date = ?, reply_state = ? WHERE id = ?");
    if (!rows.isValid() || !byId.isValid() || !byText.isValid() || !insert.isValid() || !adoptId.isValid()
        || !takeReply.isValid()) {
        fail(rows.isValid() ? m_originalDB : m_syncDB);
        return;
    }
    Batch batch(m_originalDB);
    while (nextRow(rows, batch)) {
        if (!accepts(table, rows.handle()))
            continue;
        const bool hasId = !rows.columnIsNull(9) && !rows.columnText(9).isEmpty();
        SqlStatement *local = nullptr;
        const int found = findLocalReview(rows, hasId, byId, byText, &local);
        if (found < 0) {
            fail(m_originalDB);
            sqlite3_reset(local->handle());
            continue;
        }
        bool ok = true;
        bool changed = false;
        if (found == 0) {
            sqlite3_reset(local->handle());
            copyColumns(insert, rows, columns);
            ok = step(insert);
            changed = true;
        } else {
            ok = mergeReview(rows, *local, hasId && local == &byText, adoptId, takeReply, &changed);
        }
        if (!ok) {
            fail(m_originalDB);
            batch.rollback();
            return;
        }
        if (changed) {
            ++m_counts.reviews;
            batch.added();
        }
    }
    if (!batch.commit())
        fail(batch.error());
}

void MDSyncData::syncRatings()
{
    if (isCanceled() || !copyHasTable("ratings"))
        return;
    // The star counts may be unknown (NULL) beside a count: copied as they are.
    constexpr MDRowRules::Table table = MDRowRules::Table::Ratings;
    SqlStatement rows(m_syncDB, selectFromCopy(table, "rating_count"));
    SqlStatement local(m_originalDB, "SELECT id, date FROM ratings WHERE store_id IS ? AND application_id IS ? ORDER BY date DESC LIMIT 1");
    SqlStatement update(m_originalDB, "UPDATE ratings SET store_id = ?, application_id = ?, stars_5 = ?, stars_4 = ?, stars_3 = ?, stars_2 = ?, stars_1 = ?, average = ?, date = ?, rating_count = ? WHERE id = ?");
    SqlStatement insert(m_originalDB, insertInto(table, "rating_count", 1));
    if (!rows.isValid() || !local.isValid() || !update.isValid() || !insert.isValid()) {
        fail(rows.isValid() ? m_originalDB : m_syncDB);
        return;
    }
    Batch batch(m_originalDB);
    while (nextRow(rows, batch)) {
        if (!accepts(table, rows.handle()) || !accepts(MDRowRules::checkRatingCount(rows.handle(), MDRowRules::columnCount(table))))
            continue;
        copyColumns(local, rows, 2);
        const int found = lookUp(local);
        if (found < 0) {
            fail(m_originalDB);
            sqlite3_reset(local.handle());
            continue;
        }
        SqlStatement *write = nullptr;
        if (found > 0) {
            const qint64 id = local.columnInt64(0);
            const bool localHasDate = !local.columnIsNull(1);
            const QString localDate = local.columnText(1);
            sqlite3_reset(local.handle());
            const bool otherHasDate = sqlite3_column_type(rows.handle(), 8) != SQLITE_NULL;
            const QString otherDate = rows.columnText(8);
            // The later day wins; an undated local rating loses to a dated one.
            if (otherHasDate && (!localHasDate || localDate < otherDate)) {
                copyColumns(update, rows, MDRowRules::columnCount(table) + 1);
                update.bind(MDRowRules::columnCount(table) + 2, id);
                write = &update;
            }
        } else {
            sqlite3_reset(local.handle());
            copyColumns(insert, rows, MDRowRules::columnCount(table) + 1);
            write = &insert;
        }
        if (!write)
            continue;
        if (!step(*write)) {
            // As for the other tables: the batch is dropped and the next sync redoes it.
            fail(m_originalDB);
            batch.rollback();
            return;
        }
        ++m_counts.ratings;
        batch.added();
    }
    if (!batch.commit())
        fail(batch.error());
}

void MDSyncData::syncRanks()
{
    if (isCanceled() || !copyHasTable("ranks"))
        return;
    // A rank record is the same when its chart, product and day are.
    copyMissingRows(MDRowRules::Table::Ranks,
                    "SELECT 1 FROM ranks WHERE store_id IS ? AND category_id IS ? AND application_id IS ? AND pop_id IS ? "
                    "AND date IS ? LIMIT 1",
                    5, &m_counts.ranks);
}

void MDSyncData::copyMissingRows(MDRowRules::Table table, const char *exists, int keyColumns, qint64 *copied)
{
    // The look-ups need their indexes.
    Database::ensureStoreIndexes(m_originalDB);
    SqlStatement rows(m_syncDB, selectFromCopy(table));
    SqlStatement lookUpRow(m_originalDB, exists);
    SqlStatement insertRow(m_originalDB, insertInto(table));
    if (!rows.isValid() || !lookUpRow.isValid() || !insertRow.isValid()) {
        fail(rows.isValid() ? m_originalDB : m_syncDB);
        return;
    }
    Batch batch(m_originalDB);
    while (nextRow(rows, batch)) {
        if (!accepts(table, rows.handle()))
            continue;
        copyColumns(lookUpRow, rows, keyColumns);
        const int found = lookUp(lookUpRow);
        if (found < 0)
            fail(m_originalDB);
        sqlite3_reset(lookUpRow.handle());
        if (found != 0)
            continue;
        copyColumns(insertRow, rows, MDRowRules::columnCount(table));
        if (!step(insertRow)) {
            // After a failed write (a full disk) SQLite may have rolled the batch back already;
            // the rows after it would then be written one by one outside any transaction. The
            // table stops here, and the next sync copies what is missing.
            fail(m_originalDB);
            batch.rollback();
            return;
        }
        ++*copied;
        batch.added();
    }
    if (!batch.commit())
        fail(batch.error());
}

void MDSyncData::syncApplications()
{
    if (isCanceled() || !copyHasTable("applications"))
        return;
    SqlStatement rows(m_syncDB, "SELECT id, name, type, account FROM applications WHERE id IS NOT NULL");
    // The copy's values win unless they are empty where the local ones are not (a product
    // imported by hand has no account). Unchanged rows are not rewritten.
    SqlStatement upsert(m_originalDB,
                        "INSERT INTO applications (id, name, type, account) VALUES (?1, ?2, ?3, ?4) "
                        "ON CONFLICT (id) DO UPDATE SET "
                        "name = CASE WHEN IFNULL(excluded.name, '') = '' AND IFNULL(applications.name, '') <> '' THEN applications.name ELSE excluded.name END, "
                        "type = CASE WHEN IFNULL(excluded.type, '') = '' AND IFNULL(applications.type, '') <> '' THEN applications.type ELSE excluded.type END, "
                        "account = CASE WHEN IFNULL(excluded.account, '') = '' AND IFNULL(applications.account, '') <> '' THEN applications.account ELSE excluded.account END "
                        "WHERE applications.name IS NOT (CASE WHEN IFNULL(excluded.name, '') = '' AND IFNULL(applications.name, '') <> '' THEN applications.name ELSE excluded.name END) "
                        "OR applications.type IS NOT (CASE WHEN IFNULL(excluded.type, '') = '' AND IFNULL(applications.type, '') <> '' THEN applications.type ELSE excluded.type END) "
                        "OR applications.account IS NOT (CASE WHEN IFNULL(excluded.account, '') = '' AND IFNULL(applications.account, '') <> '' THEN applications.account ELSE excluded.account END)");
    if (!rows.isValid() || !upsert.isValid()) {
        fail(rows.isValid() ? m_originalDB : m_syncDB);
        return;
    }
    MDWriteTransaction tx(m_originalDB);
    if (!tx.isActive()) {
        fail(tx.error());
        return;
    }
    qint64 written = 0;
    while (rows.next()) {
        copyColumns(upsert, rows, 4);
        const int rc = sqlite3_step(upsert.handle());
        if (rc != SQLITE_DONE)
            fail(m_originalDB);
        else
            written += sqlite3_changes(m_originalDB);
        sqlite3_reset(upsert.handle());
    }
    if (tx.commit())
        m_counts.applications += written;
    else
        fail(tx.error());
}

QString MDSyncData::minSalesDate() const
{
    SqlStatement s(m_originalDB, "SELECT MIN(date) FROM sales");
    if (s.next() && !s.columnIsNull(0))
        return s.columnText(0);
    return MDDate::dbDateRepresentation(QDateTime::currentDateTime());
}

QString MDSyncData::maxSalesDate() const
{
    SqlStatement s(m_originalDB, "SELECT MAX(date) FROM sales");
    if (s.next() && !s.columnIsNull(0))
        return s.columnText(0);
    return MDDate::dbDateRepresentation(QDateTime::currentDateTime());
}

int MDSyncData::salesForDate(const QString &day) const
{
    SqlStatement s(m_originalDB, "SELECT COUNT(*) FROM sales WHERE date = ?");
    s.bind(1, day);
    return s.next() ? s.columnInt(0) : 0;
}
