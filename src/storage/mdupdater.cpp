/*
 * Brings the database file up to the layout of the running release. update() reads the latest
 * version recorded in the `schema` table. A readable file without that table is rebuilt first
 * (updateTo139): a new file is made from the template, its sales, ranks and products are copied
 * over, and the new file is renamed onto the old one. update() then walks every version number
 * from the file's to the application's and runs the step stepFor maps it to. Each step runs
 * through runStep in its own write transaction and ends by recording its version with addSchema.
 * Failures become sentences in the MDUpdateResult, and rows set aside by the 1.6.1 step become its
 * notice.
 */
#include "mdupdater.h"

#include "database.h"
#include "mddate.h"
#include "mdproducttypes.h"
#include "mdrowrepair.h"
#include "mdsummarytables.h"
#include "mdwritetransaction.h"
#include "sqlstatement.h"

#include "platform/config.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace {

// The four settings the software-update mechanism keeps for itself; the clean-up spares them.
const char *const kUpdateLaunchedBefore = "Update Launched Before";
const char *const kUpdateAutomaticChecks = "Update Automatic Checks";
const char *const kUpdateSendsProfile = "Update Sends System Profile";
const char *const kUpdateLastCheckTime = "Update Last Check Time";

// The kind a product of a pre-1.3.9 file gets; those releases did not know the code "FI1".
QString productKind(const QString &typeCode)
{
    if (typeCode == QLatin1String("FI1"))
        return QString();
    return MDProductTypes::kind(typeCode.toStdString());
}

// Old files store dates as seconds since the epoch; they become milliseconds, truncated toward
// zero, for the database's date text.
QString dbDateFromSeconds(double seconds)
{
    return MDDate::dbDateRepresentation(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)));
}

// The first failure of the rebuild of a pre-1.3.9 file: the one the user is told.
struct FirstFailure
{
    // Stays empty until the first failure; updateTo139 hands it to update(), which puts it into
    // the failure sentence.
    QString text;

    // Keeps the text unless an earlier failure was kept; answers false.
    bool operator()(const QString &failure)
    {
        if (text.isEmpty())
            text = failure;
        // Answering false lets a call close an `ok || fail(...)` chain with failure.
        return false;
    }
    // Every query of the old file must run to its end, or the new file misses data.
    bool readAll(SqlStatement &query) { return query.isDone() || (*this)(query.errorMessage()); }
    // Runs the insert and keeps its error text when it fails; the result says whether it ran.
    bool write(SqlStatement &insert) { return insert.exec() || (*this)(insert.errorMessage()); }
};

// Copies every sales row column by column into the new file; only the date is converted. The loop
// stops at the first insert that fails, and readAll tells a finished scan from one that stopped on
// a read error.
bool copySales(sqlite3 *oldDb, sqlite3 *newDb, FirstFailure &fail)
{
    SqlStatement sales(oldDb, "SELECT developer, application_name, application_id, apple_id, type_id, units, currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad FROM sales");
    SqlStatement insertSale(newDb, "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bool complete = true;
    while (complete && sales.next()) {
        insertSale.reset();
        // Columns 0 to 4 (developer through type_id) go as text to parameters 1 to 5; throughout,
        // the parameter number is one above the column index.
        for (int c = 0; c < 5; ++c)
            insertSale.bind(c + 1, sales.columnText(c));
        insertSale.bind(6, sales.columnInt(5));
        insertSale.bind(7, sales.columnText(6));
        insertSale.bind(8, sales.columnText(7));
        insertSale.bind(9, sales.columnDouble(8));
        insertSale.bind(10, sales.columnDouble(9));
        insertSale.bind(11, dbDateFromSeconds(sales.columnDouble(10)));
        // The six converted proceeds columns, royalty_in_usd through royalty_in_cad, are copied as
        // they are.
        for (int c = 11; c < 17; ++c)
            insertSale.bind(c + 1, sales.columnDouble(c));
        complete = fail.write(insertSale);
    }
    return complete && fail.readAll(sales);
}

// A rank is put in the paid chart when its product ever earned proceeds.
bool copyRanks(sqlite3 *oldDb, sqlite3 *newDb, FirstFailure &fail)
{
    // The old apple_id becomes application_id, and rank becomes place; pop_id is derived for each
    // row from the product's sales.
    SqlStatement ranks(oldDb, "SELECT apple_id, store_id, category_id, rank, date FROM ranks");
    // TOTAL gives 0.0 for a product without sales rows, so its ranks go to the chart numbered 27.
    SqlStatement earned(oldDb, "SELECT TOTAL(royalty_in_usd) FROM sales WHERE apple_id = ?");
    SqlStatement insertRank(newDb, "INSERT INTO ranks (application_id, store_id, category_id, pop_id, place, date) VALUES (?, ?, ?, ?, ?, ?)");
    bool complete = true;
    while (complete && ranks.next()) {
        earned.reset();
        // The id is bound as its decimal text for the comparison with sales.apple_id.
        earned.bind(1, QString::number(ranks.columnInt64(0)));
        // A failed lookup ends the copy at once, with its error kept.
        if (!earned.next())
            return fail(earned.errorMessage());
        // Positive summed USD proceeds give 30; none, zero or a net below zero give 27.
        const int pop = earned.columnDouble(0) > 0.0 ? 30 : 27;
        insertRank.reset();
        insertRank.bind(1, ranks.columnInt64(0));
        insertRank.bind(2, ranks.columnInt64(1));
        insertRank.bind(3, ranks.columnInt64(2));
        insertRank.bind(4, pop);
        insertRank.bind(5, ranks.columnInt64(3));
        insertRank.bind(6, dbDateFromSeconds(ranks.columnDouble(4)));
        complete = fail.write(insertRank);
    }
    return complete && fail.readAll(ranks);
}

bool copyProducts(sqlite3 *oldDb, sqlite3 *newDb, FirstFailure &fail)
{
    // Gives one row per product and type code, with the matching account's apple_id from the
    // accounts table, or '' when no account row matches.
    SqlStatement products(oldDb, "SELECT s.application_name, s.type_id, s.apple_id, IFNULL(a.apple_id, '') FROM sales s LEFT JOIN accounts a ON s.apple_id = a.application_id GROUP BY s.apple_id, s.type_id");
    if (!products.isValid()) // a file that never had the accounts table keeps its products
        products = SqlStatement(oldDb, "SELECT application_name, type_id, apple_id, '' FROM sales GROUP BY apple_id, type_id");
    SqlStatement insertProduct(newDb, "INSERT INTO applications (id, name, type, account) VALUES (?, ?, ?, ?)");
    bool complete = true;
    while (complete && products.next()) {
        insertProduct.reset();
        // The old apple_id becomes the product's id in applications.
        insertProduct.bind(1, products.columnInt64(2));
        insertProduct.bind(2, products.columnText(0));
        insertProduct.bind(3, productKind(products.columnText(1)));
        insertProduct.bind(4, products.columnText(3));
        // The first type code of a product wins; the later ones meet its key.
        if (!insertProduct.exec() && (insertProduct.resultCode() & 0xff) != SQLITE_CONSTRAINT)
            complete = fail(insertProduct.errorMessage());
    }
    return complete && fail.readAll(products);
}

// Copies the sales, ranks and products of a pre-1.3.9 file into the new file made from the
// template, in one transaction of the new file: all of them or nothing.
bool copyPre139File(sqlite3 *oldDb, sqlite3 *newDb, FirstFailure &fail)
{
    // The transaction covers only the new file; the old file is only read here.
    MDWriteTransaction transaction(newDb);
    bool complete = transaction.isActive() || fail(transaction.error());
    if (complete) {
        // Whatever sales rows the template carries are cleared first, so the new file holds only
        // the copied ones.
        SqlStatement clear(newDb, "DELETE FROM sales");
        complete = fail.write(clear);
    }
    // Each copy runs only after the previous one succeeded; the first failure's text is kept in
    // fail.
    complete = complete && copySales(oldDb, newDb, fail);
    complete = complete && copyRanks(oldDb, newDb, fail);
    complete = complete && copyProducts(oldDb, newDb, fail);
    // The commit is attempted only when every copy succeeded.
    return complete && (transaction.commit() || fail(transaction.error()));
}

// A sentence for the user about a database that could not be read; the file is left alone.
QString unreadableMessage(int code, const QString &detail)
{
    // Every message names the default database path, written with the platform's separators.
    const QString path = QDir::toNativeSeparators(Database::defaultPath());
    // The low byte is SQLite's primary result code, so extended busy, locked or corrupt codes fall
    // into the same cases.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The database %1 is locked by another program (another Mardel or mardel-cli may be "
                              "writing to it). Nothing was changed. Close the other program and try again.")
            .arg(path);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("The file %1 is not a Mardel database or is damaged (%2). It was left as it is. "
                              "Move it away to start with a new database, or put back a copy from the "
                              "\"Backup\" folder beside it.")
            .arg(path, detail);
    default:
        return QStringLiteral("The database %1 cannot be read (%2). It was left as it is.").arg(path, detail);
    }
}

} // namespace

const char *MDUpdater::sendsProfileSetting()
{
    return kUpdateSendsProfile;
}

// Turns a dotted version into a comparable number: "1.6.7" becomes "167", which gives 167.
int MDUpdater::intFromVersion(const QString &version)
{
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    // A two-part version gets a trailing zero: "1.4" gives "140", equal to what "1.4.0" gives.
    if (digits.size() == 2)
        digits.append(QLatin1Char('0'));
    int i = 0;
    // Only leading ASCII digits count: "1.6.7b" gives 167, and a version that starts with anything
    // else gives 0.
    while (i < digits.size() && digits.at(i).isDigit() && digits.at(i).unicode() < 128)
        ++i;
    return i == 0 ? 0 : digits.left(i).toInt();
}

QString MDUpdater::versionFromInt(int version)
{
    const QString text = QString::number(version);
    // Numbers under three digits come back unchanged; otherwise the first three digits become the
    // three parts, so 167 gives "1.6.7".
    if (text.size() < 3)
        return text;
    return QStringLiteral("%1.%2.%3").arg(text.at(0)).arg(text.at(1)).arg(text.at(2));
}

// Steps use this for statements whose outcome they do not inspect.
void MDUpdater::exec(const char *sql) const
{
    sqlExec(m_db, sql);
}

void MDUpdater::addSchema(int step, const QString &version) const
{
    // The step number and version form one row of `schema`; update() and runStep read the
    // versions.
    SqlStatement insert(m_db, "INSERT OR REPLACE INTO schema (id, version) VALUES (?, ?)");
    insert.bind(1, step);
    insert.bind(2, version);
    insert.exec();
}

bool MDUpdater::isVersionExists(const QString &version) const
{
    // True only when the query ran and found a row with that version; a read failure counts as
    // absent.
    SqlStatement select(m_db, "SELECT COUNT(*) FROM schema WHERE version = ?");
    select.bind(1, version);
    return select.next() && select.columnInt(0) > 0;
}

bool MDUpdater::backup(const QString &version) const
{
    // The backup goes to Backup/Database.<version>.sqlite in the data folder, and the folder is
    // made when missing.
    const QDir folder(Paths::dataFolder());
    const QString backupFolder = folder.filePath(QStringLiteral("Backup"));
    if (!QFileInfo::exists(backupFolder))
        QDir().mkpath(backupFolder);
    const QString target = QDir(backupFolder).filePath(QStringLiteral("Database.%1.sqlite").arg(version));
    // An existing backup of that version is kept as it is.
    QFile::copy(folder.filePath(QStringLiteral("Database.sqlite")), target);
    // Success is judged by the target existing afterwards, so an earlier backup of the same
    // version also counts.
    return QFileInfo::exists(target);
}

MDUpdater::SchemaTable MDUpdater::schemaTable(QString *error) const
{
    // Tells an absent `schema` table from an unreadable file, since this count runs on any
    // readable database.
    SqlStatement tables(m_db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema'");
    if (!tables.next()) {
        *error = unreadableMessage(tables.resultCode(), tables.errorMessage());
        return SchemaTable::Unreadable;
    }
    return tables.columnInt(0) > 0 ? SchemaTable::Present : SchemaTable::Absent;
}

MDUpdateResult MDUpdater::update()
{
    MDUpdateResult result;
    // Every failure path returns through this lambda, which sets Failed and the message on the
    // shared result.
    const auto failed = [&result](const QString &message) {
        result.status = MDUpdateResult::Status::Failed;
        result.message = message;
        return result;
    };
    // No file yet means there is nothing to bring up to date.
    if (!QFileInfo::exists(Database::defaultPath()))
        return result;
    if (!m_db)
        return failed(QStringLiteral("The database %1 cannot be opened.")
                          .arg(QDir::toNativeSeparators(Database::defaultPath())));

    const QString appVersion = Config::applicationVersion();
    QString dbVersion;
    {
        // With MAX(id), SQLite takes version from the row with the highest id; an empty table
        // still yields one row, with both columns NULL.
        SqlStatement select(m_db, "SELECT MAX(id), version FROM schema");
        if (select.next()) {
            // A `schema` table without rows belongs to the current layout; rebuilding it as a
            // pre-1.3.9 file would read tables that are not there and lose its data.
            if (select.columnIsNull(1))
                return result;
            dbVersion = select.columnText(1);
        } else if (select.isValid() || (select.resultCode() & 0xff) != SQLITE_ERROR) {
            // Locked, I/O error, not a database: nothing can be told about the layout.
            return failed(unreadableMessage(select.resultCode(), select.errorMessage()));
        } else {
            // The query did not prepare. Only a readable file without a `schema` table is old.
            QString error;
            // The prepare failed with a plain SQL error. Only a truly absent table marks the file
            // as pre-1.3.9; a present one that still fails is reported as unreadable.
            switch (schemaTable(&error)) {
            case SchemaTable::Unreadable:
                return failed(error);
            case SchemaTable::Present:
                return failed(unreadableMessage(select.resultCode(), select.errorMessage()));
            case SchemaTable::Absent:
                break;
            }
        }
    }
    if (appVersion == dbVersion)
        return result;
    // An empty dbVersion here means the file has no `schema` table: it is backed up as 1.3.8 and
    // rebuilt before any step runs.
    if (dbVersion.isEmpty()) {
        if (!backup(QStringLiteral("1.3.8")))
            return failed(QStringLiteral("The database %1 was written by a release older than 1.3.9 and must be "
                                         "converted, but no backup of it could be made in the \"Backup\" folder. "
                                         "It was left as it is.")
                              .arg(QDir::toNativeSeparators(Database::defaultPath())));
        QString error;
        if (!updateTo139(&error))
            return failed(QStringLiteral("The database %1 was written by a release older than 1.3.9 and could not "
                                         "be converted: %2. It was left as it is.")
                              .arg(QDir::toNativeSeparators(Database::defaultPath()), error));
        result.status = MDUpdateResult::Status::Updated;
        // After the rebuild the walk starts at 138, so every step from 1.4.1 on runs.
        dbVersion = QStringLiteral("1.3.8");
    }
    const int from = intFromVersion(dbVersion);
    const int to = intFromVersion(appVersion);
    // A file written by a newer release is left as it is.
    if (to < from)
        return result;
    // Every number between the two versions is tried, the file's own included; runStep skips that
    // one because its version is recorded. Numbers without a step are skipped, so 141 to 167 runs
    // 141, 143, 146 and so on.
    for (int i = from; i <= to; ++i) {
        // The rebuild runs only for a file found above to have no `schema` table.
        const Step step = i == 139 ? nullptr : stepFor(i);
        if (!step)
            continue;
        // A failing step stops the walk; the steps before it stay committed and recorded.
        if (const std::optional<QString> error = runStep(i, step))
            return failed(QStringLiteral("The database %1 could not be brought up to date (step %2): %3")
                              .arg(QDir::toNativeSeparators(Database::defaultPath()), versionFromInt(i), *error));
        result.status = MDUpdateResult::Status::Updated;
    }
    // m_setAside is set only by updateTo161.
    if (m_setAside > 0)
        result.notice = QStringLiteral("Rows that no figure can count were set aside, kept apart in the database: %1.")
                            .arg(m_setAsideText);
    return result;
}

// Maps a version number to its step, and numbers without one to nullptr; 139 has no entry, since
// update() calls updateTo139 directly.
MDUpdater::Step MDUpdater::stepFor(int version)
{
    switch (version) {
    case 141: return &MDUpdater::updateTo141;
    case 143: return &MDUpdater::updateTo143;
    case 146: return &MDUpdater::updateTo146;
    case 150: return &MDUpdater::updateTo150;
    case 151: return &MDUpdater::updateTo151;
    case 152: return &MDUpdater::updateTo152;
    case 153: return &MDUpdater::updateTo153;
    case 159: return &MDUpdater::updateTo159;
    case 161: return &MDUpdater::updateTo161;
    case 162: return &MDUpdater::updateTo162;
    case 163: return &MDUpdater::updateTo163;
    case 164: return &MDUpdater::updateTo164;
    case 165: return &MDUpdater::updateTo165;
    case 166: return &MDUpdater::updateTo166;
    case 167: return &MDUpdater::updateTo167;
    default: return nullptr;
    }
}

std::optional<QString> MDUpdater::runStep(int version, Step step)
{
    // The step's statements and its addSchema record share one write transaction.
    MDWriteTransaction transaction(m_db);
    if (!transaction.isActive())
        return transaction.error();
    // Asked inside the transaction, so that a step is never run twice.
    SqlStatement recorded(m_db, "SELECT COUNT(*) FROM schema WHERE version = ?");
    recorded.bind(1, versionFromInt(version));
    if (!recorded.next())
        return recorded.errorMessage();
    // A version already recorded skips the step and counts as success.
    if (recorded.columnInt(0) > 0)
        return std::nullopt;
    recorded.reset();
    (this->*step)();
    if (!transaction.commit())
        return transaction.error();
    return std::nullopt;
}

QStringList MDUpdater::resourceLines(const QString &name)
{
    // An unknown resource, or one that cannot be opened, gives no lines, so the callers then do
    // nothing.
    const QString path = Paths::resource(name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

void MDUpdater::executeResourceFile(const QString &name) const
{
    // Each non-blank line of the resource is run as one statement, as it stands.
    for (const QString &line : resourceLines(name)) {
        if (!line.trimmed().isEmpty())
            sqlExec(m_db, line);
    }
}

bool MDUpdater::updateTo139(QString *error)
{
    FirstFailure fail;
    // The shared connection is closed so the old file can be replaced on disk; it is taken again
    // at the end, whatever the outcome.
    Database::close();

    const QDir folder(Paths::dataFolder());
    QDir().mkpath(folder.path());
    const QString oldPath = folder.filePath(QStringLiteral("Database.sqlite"));
    const QString newPath = folder.filePath(QStringLiteral("Database.v2.sqlite"));
    // A rebuild interrupted earlier may have left its half-made file behind.
    QFile::remove(newPath);
    // The new file starts as a copy of the template resource and is made readable and writable by
    // its owner only.
    bool complete = QFile::copy(Paths::resource(QStringLiteral("Database.sqlite")), newPath)
        || fail(QStringLiteral("the template database could not be copied"));
    QFile::setPermissions(newPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Both files are opened on private connections, and only when the template copy succeeded.
    sqlite3 *oldDb = complete ? Database::openPrivate(oldPath) : nullptr;
    sqlite3 *newDb = complete ? Database::openPrivate(newPath) : nullptr;
    if (complete && (!oldDb || !newDb))
        complete = fail(QStringLiteral("the files could not be opened"));
    complete = complete && copyPre139File(oldDb, newDb, fail);
    // Both connections are closed before the rename; sqlite3_close_v2 accepts a null pointer.
    sqlite3_close_v2(oldDb);
    sqlite3_close_v2(newDb);

    // The old file is replaced only by a completely written new one, in one rename; the backup
    // holds the old.
    if (complete && std::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(oldPath).constData()) != 0)
        complete = fail(QStringLiteral("the converted file could not be moved into place"));
    // A failed conversion removes the half-made file, so the old file stays in place.
    if (!complete)
        QFile::remove(newPath);

    // After success the shared connection is on the renamed file; after failure it is on the
    // untouched old file.
    m_db = Database::sharedDatabase();
    if (complete) {
        MDWriteTransaction transaction(m_db);
        // Recording step 1 as 1.3.9 gives the file its `schema` table, so the rebuild is not run
        // on it again.
        addSchema(1, QStringLiteral("1.3.9"));
        complete = (transaction.isActive() && transaction.commit()) || fail(transaction.error());
    }
    // Receives the first failure's text, which stays empty on success.
    if (error)
        *error = fail.text;
    return complete;
}

void MDUpdater::updateTo141()
{
    // Names are compared in lower case, so a kept name in any spelling survives; every other
    // setting is removed.
    static const QSet<QString> kept = {
        QStringLiteral("download path"), QStringLiteral("update ranks every"),
        QStringLiteral("check reports every"), QStringLiteral("translate to"),
        QStringLiteral("currency"), QStringLiteral("download on startup"),
        QStringLiteral("check ranks on startup"), QStringLiteral("selected tops"),
        QString::fromLatin1(kUpdateLaunchedBefore).toLower(), QString::fromLatin1(kUpdateAutomaticChecks).toLower(),
        QString::fromLatin1(kUpdateSendsProfile).toLower(), QString::fromLatin1(kUpdateLastCheckTime).toLower(),
    };
    for (const QString &name : Settings::names()) {
        if (!kept.contains(name.toLower()))
            Settings::remove(name);
    }
    Settings::sync();

    // MXN is mapped to the tier currency MXP for tier version 2.
    SqlStatement insert(m_db, "INSERT INTO currencies (currency_code, tier_currency_code, version) VALUES (?, ?, ?)");
    insert.bind(1, "MXN");
    insert.bind(2, "MXP");
    insert.bind(3, 2);
    insert.exec();
    // Rewrites the one to_date stored day first into year-first form.
    exec("UPDATE tiers SET to_date = '2011-07-20' WHERE to_date = '14-07-2011'");
    addSchema(2, QStringLiteral("1.4.0"));
    addSchema(3, QStringLiteral("1.4.1"));
}

void MDUpdater::updateTo143()
{
    // CHF becomes its own tier currency.
    SqlStatement update(m_db, "UPDATE currencies SET tier_currency_code = ? WHERE currency_code = ?");
    update.bind(1, "CHF");
    update.bind(2, "CHF");
    update.exec();
    addSchema(4, QStringLiteral("1.4.3"));
}

void MDUpdater::updateTo146()
{
    exec("CREATE INDEX 'sales_tcd_index' ON 'sales' ('type_id', 'country_code', 'date')");
    exec("CREATE INDEX 'ranks_scapd_index' ON 'ranks' ('store_id', 'category_id', 'application_id', 'pop_id', 'date')");
    exec("CREATE INDEX 'reviews_app_index' ON 'reviews' ('application_id')");
    exec("CREATE INDEX 'ratings_app_index' ON 'ratings' ('application_id')");
    exec("CREATE INDEX 'sales_cd_index' ON 'sales' ('country_code', 'date')");
    exec("REINDEX");
    addSchema(5, QStringLiteral("1.4.6"));
}

void MDUpdater::updateTo150()
{
    // Adds the Newsstand category with fixed ids.
    exec("INSERT INTO 'categories' ('id', 'genre_id', 'name', 'type_id') VALUES (29721, 6021, 'Newsstand', 0)");
    addSchema(8, QStringLiteral("1.5.0"));
}

void MDUpdater::updateTo151()
{
    // Turns on sending the system profile in the update mechanism's settings.
    Settings::setValue(QString::fromLatin1(kUpdateSendsProfile), true);
    Settings::sync();
    addSchema(9, QStringLiteral("1.5.1"));
}

void MDUpdater::updateTo152()
{
    exec("INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('CNY', 'CNY', 2)");
    // Each line of Tiers.cny runs as one statement.
    executeResourceFile(QStringLiteral("Tiers.cny"));
    addSchema(10, QStringLiteral("1.5.2"));
}

namespace {

// Pairs of currency and tier currency; MXN appears twice, mapped to itself and to MXP.
const char *const kVersion3Mappings[][2] = {
    {"USD", "USD"}, {"MXN", "MXN"}, {"CAD", "CAD"}, {"GBP", "GBP"}, {"EUR", "EUR"},
    {"CHF", "CHF"}, {"NOK", "NOK"}, {"AUD", "AUD"}, {"NZD", "NZD"}, {"JPY", "JPY"},
    {"MXN", "MXP"}, {"DKK", "DKK"}, {"SEK", "SEK"}, {"CNY", "CNY"},
};
// Currencies added with tier version 4, each one its own tier currency.
const char *const kVersion4Additions[] = {"SGD", "HKD", "RUB", "INR", "IDR", "ILS", "ZAR", "SAR", "AED"};

void insertMapping(sqlite3 *db, const char *code, const char *tierCode, int version)
{
    SqlStatement insert(db, "INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES (?, ?, ?)");
    insert.bind(1, code);
    insert.bind(2, tierCode);
    insert.bind(3, version);
    insert.exec();
}

} // namespace

void MDUpdater::updateTo153()
{
    // Every pair is recorded again for tier version 3.
    for (const auto &mapping : kVersion3Mappings)
        insertMapping(m_db, mapping[0], mapping[1], 3);
    executeResourceFile(QStringLiteral("Tiers.v3"));
    // Every tier row still without a version gets 3.
    exec("UPDATE 'tiers' SET version = 3 WHERE version IS NULL");
    exec("UPDATE 'tiers' SET to_date = '01-03-2012' WHERE from_date = '2011-07-20'");
    addSchema(11, QStringLiteral("1.5.3"));
}

void MDUpdater::updateTo159()
{
    for (const auto &mapping : kVersion3Mappings)
        insertMapping(m_db, mapping[0], mapping[1], 4);
    for (const char *code : kVersion4Additions)
        insertMapping(m_db, code, code, 4);
    // Open-ended tiers are closed before the version 4 tiers are loaded, so the rows just loaded
    // keep their to_date as loaded; only rows without a version then get 4.
    exec("UPDATE 'tiers' SET to_date = '31-10-2012' WHERE to_date IS NULL");
    executeResourceFile(QStringLiteral("Tiers.v4"));
    exec("UPDATE 'tiers' SET version = 4 WHERE version IS NULL");
    addSchema(12, QStringLiteral("1.5.9"));
}

void MDUpdater::updateTo161()
{
    // The set-aside tables must exist before repair moves rows into them.
    MDRowRepair::createTables(m_db);
    // One value out of range makes every sum fail: such rows, merged or imported before the
    // database refused them, go to the set-aside tables. A failure leaves them where they are.
    const MDRowRepair::Findings findings = MDRowRepair::repair(m_db);
    // The count and text feed the notice update() shows at the end.
    m_setAside = findings.total();
    m_setAsideText = findings.text();
    addSchema(14, QStringLiteral("1.6.1"));
}

void MDUpdater::updateTo162()
{
    // IF NOT EXISTS lets the step run on a file that already has these tables and indexes.
    exec("CREATE TABLE IF NOT EXISTS subscription_reports (vendor TEXT NOT NULL, kind TEXT NOT NULL, date TEXT NOT NULL, PRIMARY KEY (vendor, kind, date))");
    exec("CREATE TABLE IF NOT EXISTS subscription_snapshots (vendor TEXT, date TEXT, app_name TEXT, app_id INTEGER, subscription_name TEXT, subscription_id INTEGER, group_id INTEGER, duration TEXT, offer_name TEXT, customer_price REAL, customer_currency TEXT, proceeds REAL, proceeds_currency TEXT, device TEXT, country TEXT, standard INTEGER, free_trial INTEGER, pay_up_front INTEGER, pay_as_you_go INTEGER, promo_free INTEGER, promo_pay_up_front INTEGER, promo_pay_as_you_go INTEGER, code_free INTEGER, code_pay_up_front INTEGER, code_pay_as_you_go INTEGER, win_back_free INTEGER, win_back_pay_up_front INTEGER, win_back_pay_as_you_go INTEGER, opt_ins INTEGER, billing_retry INTEGER, grace_period INTEGER, subscribers INTEGER, proceeds_in_usd REAL, proceeds_in_eur REAL, proceeds_in_gbp REAL, proceeds_in_jpy REAL, proceeds_in_aud REAL, proceeds_in_cad REAL)");
    exec("CREATE TABLE IF NOT EXISTS subscription_events (vendor TEXT, report_date TEXT, event_date TEXT, event TEXT, app_name TEXT, app_id INTEGER, subscription_name TEXT, subscription_id INTEGER, duration TEXT, offer_type TEXT, offer_duration TEXT, country TEXT, cancellation_reason TEXT, quantity INTEGER)");
    exec("CREATE INDEX IF NOT EXISTS subscription_snapshots_vd_index ON subscription_snapshots (vendor, date)");
    exec("CREATE INDEX IF NOT EXISTS subscription_snapshots_date_index ON subscription_snapshots (date)");
    exec("CREATE INDEX IF NOT EXISTS subscription_events_vr_index ON subscription_events (vendor, report_date)");
    exec("CREATE INDEX IF NOT EXISTS subscription_events_date_index ON subscription_events (event_date)");
    addSchema(15, QStringLiteral("1.6.2"));
}

void MDUpdater::updateTo163()
{
    // Reviews keep the store's own id, where they were read from and the seller's reply.
    exec("ALTER TABLE reviews ADD COLUMN review_id TEXT");
    exec("ALTER TABLE reviews ADD COLUMN source INTEGER");
    exec("ALTER TABLE reviews ADD COLUMN reply_id TEXT");
    exec("ALTER TABLE reviews ADD COLUMN reply_text TEXT");
    exec("ALTER TABLE reviews ADD COLUMN reply_date TEXT");
    exec("ALTER TABLE reviews ADD COLUMN reply_state TEXT");
    exec("CREATE INDEX 'reviews_review_id_index' ON 'reviews' ('application_id', 'review_id')");
    // Ratings of the lookup service have a count but no split by stars; older rows count their stars.
    exec("ALTER TABLE ratings ADD COLUMN rating_count INTEGER");
    // Existing ratings get their count from the five star columns.
    exec("UPDATE ratings SET rating_count = stars_5 + stars_4 + stars_3 + stars_2 + stars_1");
    // The public services name a storefront by its two-letter country code.
    exec("ALTER TABLE stores ADD COLUMN country_code TEXT");
    // Storefront ids get their codes from a tab-separated resource.
    setStorefrontCodes(QStringLiteral("Storefronts.tsv"));
    addSchema(16, QStringLiteral("1.6.3"));
}

void MDUpdater::setStorefrontCodes(const QString &name) const
{
    const QStringList lines = resourceLines(name);
    // The header row names the columns, so their order in the resource does not matter; a resource
    // without both columns changes nothing.
    const QStringList header = lines.value(0).trimmed().split(QLatin1Char('\t'));
    const qsizetype idColumn = header.indexOf(QStringLiteral("id"));
    const qsizetype codeColumn = header.indexOf(QStringLiteral("country_code"));
    if (idColumn < 0 || codeColumn < 0)
        return;
    SqlStatement update(m_db, "UPDATE stores SET country_code = ? WHERE id = ?");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).trimmed().split(QLatin1Char('\t'));
        bool ok = false;
        const qint64 id = fields.value(idColumn).toLongLong(&ok);
        const QString code = fields.value(codeColumn);
        // Rows with a non-numeric id, or a code that is not exactly two characters, are skipped.
        if (!ok || code.size() != 2)
            continue;
        // One statement is reused, reset and bound again for each row.
        update.reset();
        update.bind(1, code);
        update.bind(2, id);
        update.exec();
    }
}

void MDUpdater::updateTo164()
{
    // The file's own vacuum mode records the conversion (Database::isConversionDue): a
    // conversion that is killed leaves the file as it was, still due.
    addSchema(17, QStringLiteral("1.6.4"));
}

void MDUpdater::updateTo165()
{
    // Creates whatever is missing of the summary tables, their triggers and a Stale state row.
    MDSummaryTables::create(m_db);
    // A file without sales rows needs no rebuild: its (empty) tables are right as made.
    SqlStatement any(m_db, "SELECT EXISTS (SELECT 1 FROM sales)");
    if (any.next() && any.columnInt(0) == 0)
        MDSummaryTables::rebuild(m_db);
    addSchema(18, QStringLiteral("1.6.5"));
}

void MDUpdater::updateTo166()
{
    // Anything missing is created before the day and product table is laid out product first.
    MDSummaryTables::create(m_db);
    MDSummaryTables::rekeyDayProductTable(m_db);
    // Current summaries give the days' and months' sums exactly (whole millionths); Stale ones
    // are rebuilt, these tables with them, by the start's job.
    if (MDSummaryTables::isCurrent(m_db))
        MDSummaryTables::fillDayAndMonthTables(m_db);
    addSchema(19, QStringLiteral("1.6.6"));
}

void MDUpdater::updateTo167()
{
    // The questions by country (and by type and country) are read from the summary tables; the
    // two indexes only cost every write.
    exec("DROP INDEX IF EXISTS sales_tcd_index");
    exec("DROP INDEX IF EXISTS sales_cd_index");
    addSchema(20, QStringLiteral("1.6.7"));
}
