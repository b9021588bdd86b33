#include "mdupdater.h"

#include "database.h"
#include "mddate.h"
#include "sqlstatement.h"

#include "platform/config.h"
#include "platform/paths.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// The four settings the software-update mechanism keeps for itself; the clean-up spares them.
const char *const kUpdateLaunchedBefore = "Update Launched Before";
const char *const kUpdateAutomaticChecks = "Update Automatic Checks";
const char *const kUpdateSendsProfile = "Update Sends System Profile";
const char *const kUpdateLastCheckTime = "Update Last Check Time";

QString productKind(const QString &typeCode)
{
    if (typeCode == QLatin1String("1") || typeCode == QLatin1String("7"))
        return QStringLiteral("iphone");
    if (typeCode == QLatin1String("IA1") || typeCode == QLatin1String("IAY"))
        return QStringLiteral("in-app");
    if (typeCode == QLatin1String("IA9"))
        return QStringLiteral("subscription");
    if (typeCode == QLatin1String("1F") || typeCode == QLatin1String("7F"))
        return QStringLiteral("universal");
    if (typeCode == QLatin1String("1T") || typeCode == QLatin1String("7T"))
        return QStringLiteral("ipad");
    if (typeCode == QLatin1String("F1") || typeCode == QLatin1String("F7"))
        return QStringLiteral("mac");
    return QString();
}

QString dbDateFromSeconds(double seconds)
{
    return MDDate::dbDateRepresentation(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)));
}

sqlite3 *openPrivate(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

} // namespace

const char *MDUpdater::sendsProfileSetting()
{
    return kUpdateSendsProfile;
}

int MDUpdater::intFromVersion(const QString &version)
{
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    if (digits.size() == 2)
        digits.append(QLatin1Char('0'));
    int i = 0;
    while (i < digits.size() && digits.at(i).isDigit() && digits.at(i).unicode() < 128)
        ++i;
    return i == 0 ? 0 : digits.left(i).toInt();
}

QString MDUpdater::versionFromInt(int version)
{
    const QString text = QString::number(version);
    if (text.size() < 3)
        return text;
    return QStringLiteral("%1.%2.%3").arg(text.at(0)).arg(text.at(1)).arg(text.at(2));
}

void MDUpdater::exec(const char *sql) const
{
    sqlExec(m_db, sql);
}

void MDUpdater::addSchema(int step, const QString &version) const
{
    SqlStatement insert(m_db, "INSERT OR REPLACE INTO schema (id, version) VALUES (?, ?)");
    insert.bind(1, step);
    insert.bind(2, version);
    insert.exec();
}

bool MDUpdater::isVersionExists(const QString &version) const
{
    SqlStatement select(m_db, "SELECT COUNT(*) FROM schema WHERE version = ?");
    select.bind(1, version);
    return select.next() && select.columnInt(0) > 0;
}

void MDUpdater::backup(const QString &version) const
{
    const QDir folder(Paths::dataFolder());
    const QString backupFolder = folder.filePath(QStringLiteral("Backup"));
    if (!QFileInfo::exists(backupFolder))
        QDir().mkpath(backupFolder);
    QFile::copy(folder.filePath(QStringLiteral("Database.sqlite")),
                QDir(backupFolder).filePath(QStringLiteral("Database.%1.sqlite").arg(version)));
}

void MDUpdater::update()
{
    if (!QFileInfo::exists(Database::defaultPath()))
        return;

    const QString appVersion = Config::applicationVersion();
    QString dbVersion;
    {
        SqlStatement select(m_db, "SELECT MAX(id), version FROM schema");
        if (select.isValid() && select.next()) {
            // A `schema` table without rows belongs to the current layout; rebuilding it as a
            // pre-1.3.9 file would read tables that are not there and lose its data.
            if (select.columnIsNull(1))
                return;
            dbVersion = select.columnText(1);
        }
    }
    if (appVersion == dbVersion)
        return;
    if (dbVersion.isEmpty()) {
        backup(QStringLiteral("1.3.8"));
        updateTo139();
        dbVersion = QStringLiteral("1.3.8");
    }
    const int from = intFromVersion(dbVersion);
    const int to = intFromVersion(appVersion);
    if (to < from)
        return;
    for (int i = from; i <= to; ++i) {
        if (!isVersionExists(versionFromInt(i)))
            runStep(i);
    }
}

bool MDUpdater::runStep(int version)
{
    void (MDUpdater::*step)() = nullptr;
    switch (version) {
    case 139: step = &MDUpdater::updateTo139; break;
    case 141: step = &MDUpdater::updateTo141; break;
    case 143: step = &MDUpdater::updateTo143; break;
    case 146: step = &MDUpdater::updateTo146; break;
    case 150: step = &MDUpdater::updateTo150; break;
    case 151: step = &MDUpdater::updateTo151; break;
    case 152: step = &MDUpdater::updateTo152; break;
    case 153: step = &MDUpdater::updateTo153; break;
    case 159: step = &MDUpdater::updateTo159; break;
    default: return false;
    }
    if (version == 139) {
        // The rebuild swaps files and brings its own atomicity (new file written apart, then moved).
        (this->*step)();
        return true;
    }
    const bool inTransaction = sqlExec(m_db, "BEGIN IMMEDIATE TRANSACTION");
    (this->*step)();
    if (inTransaction && !sqlExec(m_db, "COMMIT"))
        exec("ROLLBACK");
    return true;
}

void MDUpdater::executeResourceFile(const QString &name) const
{
    const QString path = Paths::resource(name);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            sqlExec(m_db, line);
    }
}

void MDUpdater::updateTo139()
{
    Database::close();

    const QDir folder(Paths::dataFolder());
    QDir().mkpath(folder.path());
    const QString oldPath = folder.filePath(QStringLiteral("Database.sqlite"));
    const QString newPath = folder.filePath(QStringLiteral("Database.v2.sqlite"));
    // A rebuild interrupted earlier may have left its half-made file behind.
    QFile::remove(newPath);
    QFile::copy(Paths::resource(QStringLiteral("Database.sqlite")), newPath);
    QFile::setPermissions(newPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    sqlite3 *oldDb = openPrivate(oldPath);
    sqlite3 *newDb = openPrivate(newPath);
    bool complete = oldDb && newDb;
    if (complete) {
        complete = sqlExec(newDb, "BEGIN TRANSACTION;");
        sqlExec(newDb, "DELETE FROM sales");

        SqlStatement sales(oldDb, "SELECT developer, application_name, application_id, apple_id, type_id, units, currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad FROM sales");
        SqlStatement insertSale(newDb, "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        while (sales.next()) {
            insertSale.reset();
            for (int c = 0; c < 5; ++c)
                insertSale.bind(c + 1, sales.columnText(c));
            insertSale.bind(6, sales.columnInt(5));
            insertSale.bind(7, sales.columnText(6));
            insertSale.bind(8, sales.columnText(7));
            insertSale.bind(9, sales.columnDouble(8));
            insertSale.bind(10, sales.columnDouble(9));
            insertSale.bind(11, dbDateFromSeconds(sales.columnDouble(10)));
            for (int c = 11; c < 17; ++c)
                insertSale.bind(c + 1, sales.columnDouble(c));
            insertSale.exec();
        }

        // A rank is put in the paid chart when its product ever earned proceeds.
        SqlStatement ranks(oldDb, "SELECT apple_id, store_id, category_id, rank, date FROM ranks");
        SqlStatement earned(oldDb, "SELECT TOTAL(royalty_in_usd) FROM sales WHERE apple_id = ?");
        SqlStatement insertRank(newDb, "INSERT INTO ranks (application_id, store_id, category_id, pop_id, place, date) VALUES (?, ?, ?, ?, ?, ?)");
        while (ranks.next()) {
            earned.reset();
            earned.bind(1, QString::number(ranks.columnInt64(0)));
            const int pop = (earned.next() && earned.columnDouble(0) > 0.0) ? 30 : 27;
            insertRank.reset();
            insertRank.bind(1, ranks.columnInt(0));
            insertRank.bind(2, ranks.columnInt(1));
            insertRank.bind(3, ranks.columnInt(2));
            insertRank.bind(4, pop);
            insertRank.bind(5, ranks.columnInt(3));
            insertRank.bind(6, dbDateFromSeconds(ranks.columnDouble(4)));
            insertRank.exec();
        }

        SqlStatement products(oldDb, "SELECT s.application_name, s.type_id, s.apple_id, IFNULL(a.apple_id, '') FROM sales s LEFT JOIN accounts a ON s.apple_id = a.application_id GROUP BY s.apple_id, s.type_id");
        if (!products.isValid()) // a file that never had the accounts table keeps its products
            products = SqlStatement(oldDb, "SELECT application_name, type_id, apple_id, '' FROM sales GROUP BY apple_id, type_id");
        SqlStatement insertProduct(newDb, "INSERT INTO applications (id, name, type, account) VALUES (?, ?, ?, ?)");
        while (products.next()) {
            insertProduct.reset();
            insertProduct.bind(1, products.columnInt(2));
            insertProduct.bind(2, products.columnText(0));
            insertProduct.bind(3, productKind(products.columnText(1)));
            insertProduct.bind(4, products.columnText(3));
            insertProduct.exec();
        }
        complete = sqlExec(newDb, "COMMIT;") && complete;
    }
    sqlite3_close_v2(oldDb);
    sqlite3_close_v2(newDb);

    // The old file is replaced only by a completely written new one; the backup holds the old.
    if (complete) {
        QFile::remove(oldPath);
        QFile::rename(newPath, oldPath);
    } else {
        QFile::remove(newPath);
    }

    m_db = Database::sharedDatabase();
    if (complete)
        addSchema(1, QStringLiteral("1.3.9"));
}

void MDUpdater::updateTo141()
{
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

    SqlStatement insert(m_db, "INSERT INTO currencies (currency_code, tier_currency_code, version) VALUES (?, ?, ?)");
    insert.bind(1, "MXN");
    insert.bind(2, "MXP");
    insert.bind(3, 2);
    insert.exec();
    exec("UPDATE tiers SET to_date = '2011-07-20' WHERE to_date = '14-07-2011'");
    addSchema(2, QStringLiteral("1.4.0"));
    addSchema(3, QStringLiteral("1.4.1"));
}

void MDUpdater::updateTo143()
{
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
    exec("INSERT INTO 'categories' ('id', 'genre_id', 'name', 'type_id') VALUES (29721, 6021, 'Newsstand', 0)");
    addSchema(8, QStringLiteral("1.5.0"));
}

void MDUpdater::updateTo151()
{
    Settings::setValue(QString::fromLatin1(kUpdateSendsProfile), true);
    Settings::sync();
    addSchema(9, QStringLiteral("1.5.1"));
}

void MDUpdater::updateTo152()
{
    exec("INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('CNY', 'CNY', 2)");
    executeResourceFile(QStringLiteral("Tiers.cny"));
    addSchema(10, QStringLiteral("1.5.2"));
}

namespace {

const char *const kVersion3Mappings[][2] = {
    {"USD", "USD"}, {"MXN", "MXN"}, {"CAD", "CAD"}, {"GBP", "GBP"}, {"EUR", "EUR"},
    {"CHF", "CHF"}, {"NOK", "NOK"}, {"AUD", "AUD"}, {"NZD", "NZD"}, {"JPY", "JPY"},
    {"MXN", "MXP"}, {"DKK", "DKK"}, {"SEK", "SEK"}, {"CNY", "CNY"},
};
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
    for (const auto &mapping : kVersion3Mappings)
        insertMapping(m_db, mapping[0], mapping[1], 3);
    executeResourceFile(QStringLiteral("Tiers.v3"));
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
    exec("UPDATE 'tiers' SET to_date = '31-10-2012' WHERE to_date IS NULL");
    executeResourceFile(QStringLiteral("Tiers.v4"));
    exec("UPDATE 'tiers' SET version = 4 WHERE version IS NULL");
    addSchema(12, QStringLiteral("1.5.9"));
}
