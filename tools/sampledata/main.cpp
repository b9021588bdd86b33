// mardel-sampledata: writes realistic daily sales summary reports for a span of days.

#include "samplereportgenerator.h"
#include "samplestoredata.h"
#include "samplesubscriptiongenerator.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Errors go to standard error as UTF-8, one per line, leaving standard output for the summaries.
void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

const char *const kHelp =
    "Usage: mardel-sampledata --days N --out DIR [--end YYYY-MM-DD] [--seed S]\n"
    "                         [--vendor V] [--database FILE] [--subscriptions] [--rates FILE]\n"
    "       mardel-sampledata --store-data DATABASE [--days N] [--end YYYY-MM-DD] [--seed S]\n"
    "\n"
    "Writes one daily sales summary report per day, named S_D_<vendor>_<yyyyMMdd>.txt, for the\n"
    "N days ending with --end (default: yesterday). Products of every kind (iPhone, iPad,\n"
    "universal, Mac, in-app purchases, subscriptions), paid and free downloads, updates,\n"
    "refunds, many countries and currencies; royalties are taken from the price tiers of the\n"
    "template database so that they convert into the display currencies. The first half of\n"
    "the span uses the newer column layout, the second half the older one (its last quarter\n"
    "with eight-digit dates). The same seed gives the same files.\n"
    "\n"
    "Options:\n"
    "  --days N         Number of days (1 to 10000)\n"
    "  --out DIR        Folder for the files (created when missing)\n"
    "  --end DAY        Last day, YYYY-MM-DD (default: yesterday)\n"
    "  --seed S         Seed of the random figures (default 1)\n"
    "  --vendor V       Vendor number in the file names (default 80012345)\n"
    "  --database FILE  Template database to read the tiers from (default: the bundled one)\n"
    "  --subscriptions  Also write the subscription and subscription event reports of the\n"
    "                   same days (Subscription_<vendor>_<yyyyMMdd>_V1_3.txt, ..._Event_...),\n"
    "                   for the subscriptions of the sales, one storefront paid in tenge\n"
    "  --rates FILE     Write made-up euro reference rates for the days (in the bank's\n"
    "                   layout, without the tenge), for a demonstration without network\n"
    "\n"
    "With --store-data, writes reviews (several languages, some unread, some answered), star ratings per\n"
    "storefront and N days (default 120) of chart ranks for every application of DATABASE\n"
    "(a Mardel database with imported reports), replacing the store data they had.\n"
    "  -h, --help       Show this help\n";

// Opens an existing database read-write without creating it and lets SampleStoreData replace its
// store data. The handle is closed even when opening fails, since SQLite may hand one back on
// error. Returns 1 on failure and 0 after printing the counts.
int writeStoreData(const QString &path, const QDate &end, int days, quint32 seed)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        printError(QStringLiteral("mardel-sampledata: cannot open %1").arg(path));
        sqlite3_close(db);
        return 1;
    }
    // Waits up to ten seconds for a lock held by another connection before a statement fails.
    sqlite3_busy_timeout(db, 10000);
    SampleStoreData::Counts counts;
    QString error;
    // The database is closed before the result is checked, so both paths close it.
    const bool ok = SampleStoreData(seed).write(db, end, days, &counts, &error);
    sqlite3_close(db);
    if (!ok) {
        printError(QStringLiteral("mardel-sampledata: %1").arg(error));
        return 1;
    }
    std::printf("%d reviews (%d answered), %d ratings, %d ranks written to %s\n", counts.reviews, counts.replies, counts.ratings, counts.ranks,
                path.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program name is dropped.
    const QStringList args = app.arguments().mid(1);

    int days = 0;
    QString out;
    // Defaults: yesterday as the last day, seed 1 and the vendor number used in file names.
    QDate end = QDate::currentDate().addDays(-1);
    quint32 seed = 1;
    QString vendor = QStringLiteral("80012345");
    QString database;
    QString storeData;
    bool subscriptions = false;
    QString rates;
    // Every option except --subscriptions and the help flags consumes the next argument, so an
    // option in last place exits with 2 as lacking a value, even an unknown one. Exit code 2 is
    // for usage errors, 1 for failures while writing.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == QLatin1String("--subscriptions")) {
            subscriptions = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            printError(QStringLiteral("mardel-sampledata: %1 needs a value (see --help)").arg(arg));
            return 2;
        }
        // i moves past the value here, so the loop resumes at the next option.
        const QString value = args[++i];
        bool ok = true;
        if (arg == QLatin1String("--days")) {
            days = value.toInt(&ok);
            // Days outside 1 … 10000 are a bad value; 0 is never accepted, so it can mean "not
            // given" below.
            ok = ok && days >= 1 && days <= 10000;
        } else if (arg == QLatin1String("--out")) {
            out = value;
        } else if (arg == QLatin1String("--end")) {
            end = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            ok = end.isValid();
        } else if (arg == QLatin1String("--seed")) {
            seed = value.toUInt(&ok);
        } else if (arg == QLatin1String("--vendor")) {
            vendor = value;
            // The vendor becomes part of file names, so it may be neither empty nor contain a
            // slash.
            ok = !vendor.isEmpty() && !vendor.contains(QLatin1Char('/'));
        } else if (arg == QLatin1String("--database")) {
            database = value;
        } else if (arg == QLatin1String("--store-data")) {
            storeData = value;
        } else if (arg == QLatin1String("--rates")) {
            rates = value;
        } else {
            printError(QStringLiteral("mardel-sampledata: unknown option %1 (see --help)").arg(arg));
            return 2;
        }
        if (!ok) {
            printError(QStringLiteral("mardel-sampledata: bad value '%1' for %2").arg(value, arg));
            return 2;
        }
    }
    // --store-data skips the report files: --out, --vendor and the rest are ignored, and 120 days
    // are used when --days was not given.
    if (!storeData.isEmpty())
        return writeStoreData(storeData, end, days > 0 ? days : 120, seed);
    // Both are needed for report files; days is still 0 only when --days was absent.
    if (days == 0 || out.isEmpty()) {
        printError(QStringLiteral("mardel-sampledata: --days and --out are needed (see --help)"));
        return 2;
    }
    // The tiers come from the bundled database unless another was named.
    if (database.isEmpty())
        database = Paths::resource(QStringLiteral("Database.sqlite"));

    SampleReportGenerator generator(seed);
    generator.setVendor(vendor);
    QString error;
    if (!generator.loadTiers(database, &error)) {
        printError(QStringLiteral("mardel-sampledata: %1").arg(error));
        return 1;
    }
    // The tiers are loaded before the folder is created, so an unreadable database leaves no new
    // folder.
    if (!QDir().mkpath(out)) {
        printError(QStringLiteral("mardel-sampledata: cannot create %1").arg(out));
        return 1;
    }

    qint64 lineCount = 0;
    // One file per day, so the count printed is days.
    if (!generator.writeReports(out, end, days, nullptr, &lineCount, &error)) {
        printError(QStringLiteral("mardel-sampledata: %1").arg(error));
        return 1;
    }
    std::printf("%d files, %lld lines written to %s\n", days, static_cast<long long>(lineCount),
                QDir(out).absolutePath().toUtf8().constData());

    if (subscriptions) {
        // Built from the sales generator with the same seed, so the subscription reports cover the
        // subscriptions of those sales.
        SampleSubscriptionGenerator subscriptionGenerator(generator, seed);
        QStringList paths;
        qint64 rows = 0;
        if (!subscriptionGenerator.writeReports(out, end, days, &paths, &rows, &error)) {
            printError(QStringLiteral("mardel-sampledata: %1").arg(error));
            return 1;
        }
        std::printf("%lld subscription report files, %lld rows written to %s\n", static_cast<long long>(paths.size()),
                    static_cast<long long>(rows), QDir(out).absolutePath().toUtf8().constData());
    }
    if (!rates.isEmpty()) {
        QFile file(rates);
        // Rates start seven days before the first report day: 30 days ending 2024-11-30 cover 1 to
        // 30 November, and the rates run from 24 October.
        const QByteArray text = SampleSubscriptionGenerator::rateFile(end.addDays(-(days + 7)), end);
        // A short write fails as a failed open does.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            printError(QStringLiteral("mardel-sampledata: cannot write %1").arg(rates));
            return 1;
        }
    }
    return 0;
}
