/*
 * Checks the database in a fixed order: SQLite's quick_check on the file, then the row rules of
 * MDRowRepair (check, or repair with --repair), then a tally of rows already set aside, then the
 * summary tables through checkSummaries, and last the total sale and downloads figures computed
 * under an MDQueryStatus. Any of these ends the command at once with Failure: a damaged file, rows
 * that cannot be read or set aside, summaries that cannot be compared or rebuilt, or a failed
 * figure query. Otherwise the local `sound` flag decides between Success and Failure; it is
 * cleared by out-of-range rows or by missing or differing summaries found without --repair.
 */
#include "checkcommand.h"

#include "clioptions.h"

#include "data/mddatalayer.h"
#include "data/mdquerystatus.h"
#include "storage/database.h"
#include "storage/mdrowrepair.h"
#include "storage/mdsummarytables.h"
#include "storage/sqlstatement.h"

#include <QDir>

QString CheckCommand::summary() const
{
    return QStringLiteral("Check the database and its summaries; --repair sets aside rows no figure can count and rebuilds the summaries");
}

QString CheckCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli check [--repair]\n"
        "\n"
        "Checks the database: that SQLite finds the file sound, that every stored sale,\n"
        "review, rating and rank holds values the import and the sync accept (units and\n"
        "proceeds in range, a day from July 2008 to tomorrow, ratings 1 to 5, chart places 1\n"
        "to 200 ...), that the summary tables the figures are read from equal the rows\n"
        "(recomputed and compared), and that the figures can be computed. Rows that fail\n"
        "are counted by table and reason; summaries that differ are counted and marked\n"
        "stale, so the figures read the rows until the summaries are rebuilt.\n"
        "\n"
        "With --repair those rows are set aside: moved, unchanged, into tables of their own\n"
        "beside their tables (sales_set_aside, reviews_set_aside, ratings_set_aside,\n"
        "ranks_set_aside), where the figures no longer read them. Nothing is deleted.\n"
        "The summary tables are then rebuilt from the rows when they differ from them,\n"
        "are missing or are waiting for a rebuild.\n"
        "\n"
        "Exit status: 0 when the database is sound (with --repair: once the rows are set\n"
        "aside), 1 when it is not, 2 on a usage error.\n"
        "\n"
        "Options:\n"
        "  --repair    Set aside the rows that fail and rebuild the summaries\n"
        "  -h, --help  Show this help");
}

bool CheckCommand::checkSummaries(sqlite3 *db, bool repair, bool *sound)
{
    // Only a Current state is compared with the rows. For Missing or Stale, differences stays
    // default-constructed and no comparison runs.
    const MDSummaryTables::State state = MDSummaryTables::state(db);
    MDSummaryTables::Differences differences;
    // Stale ones are not read; the rebuild is what they wait for.
    if (state == MDSummaryTables::State::Current) {
        differences = MDSummaryTables::check(db);
        if (!differences.ok()) {
            printError(QStringLiteral("mardel-cli: the summaries could not be compared with the rows: %1").arg(differences.error));
            return false;
        }
    }
    const bool differ = differences.total() > 0;
    // Without --repair nothing is rebuilt. Only missing or differing summaries clear sound; Stale
    // summaries are reported but leave it true.
    if (!repair) {
        if (state == MDSummaryTables::State::Missing) {
            *sound = false;
            print(QStringLiteral("Summaries: missing; the figures are read from the rows. \"mardel-cli check --repair\" builds them."));
        } else if (differ) {
            *sound = false;
            QString error;
            // Figures that differ from the rows are never shown again: the rows are read until the rebuild.
            MDSummaryTables::markStale(db, &error);
            print(QStringLiteral("Summaries differing from the rows: %1. They are set aside until \"mardel-cli check --repair\" "
                                 "or the next start rebuilds them.").arg(differences.text()));
        } else if (state == MDSummaryTables::State::Stale) {
            print(QStringLiteral("Summaries: waiting to be rebuilt (the next start or \"mardel-cli check --repair\" does it); "
                                 "the figures are read from the rows."));
        } else {
            print(QStringLiteral("Summaries: equal to the rows."));
        }
        return true;
    }
    // With --repair, Current summaries that equal the rows need no rebuild. Missing, Stale or
    // differing summaries all fall through to the rebuild, and this branch never clears sound.
    if (state == MDSummaryTables::State::Current && !differ) {
        print(QStringLiteral("Summaries: equal to the rows."));
        return true;
    }
    QString error;
    if (!MDSummaryTables::rebuild(db, &error)) {
        printError(QStringLiteral("mardel-cli: the summaries could not be rebuilt: %1").arg(error));
        return false;
    }
    if (differ)
        print(QStringLiteral("Summaries rebuilt: %1 differed from the rows.").arg(differences.text()));
    else
        print(QStringLiteral("Summaries rebuilt."));
    // The state is read again after the rebuild. If it is still not Current, the figures keep
    // reading the rows, and the message says so.
    if (MDSummaryTables::state(db) != MDSummaryTables::State::Current)
        print(QStringLiteral("Summaries: rows outside the accepted ranges remain; the figures are read from the rows."));
    return true;
}

int CheckCommand::run(const QStringList &arguments)
{
    // --repair takes no value, and no positional word is accepted.
    CliOptions options({}, {QStringLiteral("--repair")});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional().first()));
    // Check keeps the default needsDatabase, so CliApplication::prepare has already opened and
    // updated this connection.
    sqlite3 *db = Database::sharedDatabase();
    const QString path = QDir::toNativeSeparators(Database::path());

    // A damaged file is said first: nothing else it answers can be trusted.
    SqlStatement quick(db, "PRAGMA quick_check");
    const QString verdict = quick.next() ? quick.columnText(0) : quick.errorMessage();
    if (verdict != QLatin1String("ok")) {
        printError(QStringLiteral("mardel-cli: the database %1 is damaged or cannot be read: %2").arg(path, verdict));
        return Failure;
    }
    print(QStringLiteral("Database %1: the file is sound.").arg(path));

    bool sound = true;
    const bool repair = options.isSet(QStringLiteral("--repair"));
    // check only counts the rows that break the rules; repair moves them into the set-aside
    // tables. found.total() therefore means rows found or rows moved, depending on the flag.
    const MDRowRepair::Findings found = repair ? MDRowRepair::repair(db) : MDRowRepair::check(db);
    if (!found.ok()) {
        printError(QStringLiteral("mardel-cli: the rows could not be %1: %2")
                       .arg(repair ? QStringLiteral("set aside") : QStringLiteral("read"), found.error));
        return Failure;
    }
    if (found.total() == 0) {
        print(QStringLiteral("Rows out of range: none."));
    } else if (repair) {
        // Rows have left their tables, so the database is told of a bulk change before the
        // summaries are looked at.
        Database::noteBulkChange();
        print(QStringLiteral("Set aside: %1.").arg(found.text()));
    } else {
        // Out-of-range rows found without --repair make the database unsound. With --repair,
        // moving them leaves sound true, as the help promises.
        sound = false;
        print(QStringLiteral("Rows out of range: %1. \"mardel-cli check --repair\" sets them aside.").arg(found.text()));
    }

    QStringList kept;
    // Counts per table of rows already in the set-aside tables, indexed by MDRowRules::Table, so
    // rows from earlier repairs are reported too. Each non-zero count becomes a phrase naming the
    // count, a noun chosen for that count, and the set-aside table.
    const auto counts = MDRowRepair::setAsideCounts(db);
    for (int t = 0; t < MDRowRules::tableCount; ++t) {
        if (counts[size_t(t)] > 0)
            kept << QStringLiteral("%1 %2 in %3").arg(counts[size_t(t)])
                        .arg(MDRowRepair::rowNoun(MDRowRules::Table(t), counts[size_t(t)]),
                             MDRowRepair::setAsideTable(MDRowRules::Table(t)));
    }
    if (!kept.isEmpty())
        print(QStringLiteral("Kept aside: %1.").arg(kept.join(QStringLiteral(", "))));

    if (!checkSummaries(db, repair, &sound))
        return Failure;

    // The status exists before the two figure calls, so status.ok() afterwards tells whether their
    // queries succeeded. Their results are thrown away; only whether they could be computed
    // matters.
    MDQueryStatus status;
    data().figures().totalSale();
    data().figures().totalDownloads();
    if (!status.ok()) {
        printError(QStringLiteral("mardel-cli: %1").arg(status.message()));
        return Failure;
    }
    print(QStringLiteral("Figures: computed."));
    return sound ? Success : Failure;
}
