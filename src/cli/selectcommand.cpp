/*
 * Implements the select command. The first word picks one of three MDSelection kinds; the
 * remaining words are scanned for --list, --add and --remove, each flag followed by identifiers.
 * Additions are checked against the current list before any change is written, and removals skip
 * that check so items no longer listed can still be dropped. References are reloaded first so the
 * known identifiers and printed names are current. The list is printed after the changes, either
 * on request or when no change was asked.
 */
#include "selectcommand.h"

#include "data/mddatalayer.h"
#include "store/mdselection.h"

#include <QSet>

QString SelectCommand::summary() const
{
    return QStringLiteral("Show or change what the reviews and ranks downloads fetch");
}

QString SelectCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli select apps|tops|stores [--list] [--add ID...] [--remove ID...]\n"
        "\n"
        "Shows and changes the download selections, as the preferences window does:\n"
        "  apps    the applications whose reviews and ratings 'mardel-cli reviews' downloads\n"
        "  tops    the chart categories that 'mardel-cli ranks' searches\n"
        "  stores  the storefronts in which 'mardel-cli ranks' searches them\n"
        "\n"
        "Without --add or --remove the list is printed: one line per item with [x] when chosen,\n"
        "its identifier and its name. --add accepts only identifiers of the list; --remove\n"
        "accepts any, so that an item no longer in the list can be dropped. Each change is\n"
        "written at once and keeps changes made meanwhile by the running application.\n"
        "\n"
        "Exit status: 0 done, 1 an identifier to add is not in the list (nothing was changed),\n"
        "2 on a usage error.\n"
        "\n"
        "Options:\n"
        "  --list         Print the list (after the changes, when there are any)\n"
        "  --add ID...    Choose the items with these identifiers\n"
        "  --remove ID... Drop the items with these identifiers\n"
        "  -h, --help     Show this help");
}

int SelectCommand::run(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usageError(QStringLiteral("name the selection: apps, tops or stores"));
    MDSelection::Kind kind;
    const QString which = arguments.first();
    if (which == QLatin1String("apps"))
        kind = MDSelection::Kind::Apps;
    else if (which == QLatin1String("tops"))
        kind = MDSelection::Kind::Tops;
    else if (which == QLatin1String("stores"))
        kind = MDSelection::Kind::Stores;
    else
        return unknownWord(which, QStringLiteral("unknown selection %1 (apps, tops or stores)").arg(which));

    bool list = false;
    QList<qint64> added;
    QList<qint64> removed;
    QList<qint64> *target = nullptr;
    // target records which list the following numbers belong to, and --list resets it, so a number
    // after --list is an unexpected argument. For example, "--add 5 6 --remove 7" gives added {5,
    // 6} and removed {7}.
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--list")) {
            list = true;
            target = nullptr;
        } else if (argument == QLatin1String("--add")) {
            target = &added;
        } else if (argument == QLatin1String("--remove")) {
            target = &removed;
        } else if (argument.startsWith(QLatin1Char('-')) && !target) {
            return usageError(QStringLiteral("unknown option %1").arg(argument));
        } else {
            bool ok = false;
            const qint64 identifier = argument.toLongLong(&ok);
            // The target check comes before the number check, so a stray word with no --add or
            // --remove before it is reported as unexpected even when it is not a number.
            if (!target)
                return usageError(QStringLiteral("unexpected argument %1").arg(argument));
            if (!ok || identifier < 0)
                return usageError(QStringLiteral("%1 is no identifier").arg(argument));
            target->append(identifier);
        }
    }
    // A flag left with no identifiers after it, as in "--add --list", is refused.
    if (arguments.contains(QStringLiteral("--add")) && added.isEmpty())
        return usageError(QStringLiteral("--add needs at least one identifier"));
    if (arguments.contains(QStringLiteral("--remove")) && removed.isEmpty())
        return usageError(QStringLiteral("--remove needs at least one identifier"));

    data().references().reload();
    MDSelection selection(kind);
    QSet<qint64> known;
    for (const MDSelection::Row &row : selection.rows(data().references()))
        known.insert(row.identifier);
    // Every addition is validated before any is applied, so a single unknown id leaves the
    // selection unchanged.
    for (qint64 identifier : std::as_const(added)) {
        if (!known.contains(identifier)) {
            printError(QStringLiteral("mardel-cli: %1 is not in the list of %2; see 'mardel-cli select %2'")
                           .arg(identifier)
                           .arg(which));
            return Failure;
        }
    }
    // Removals run after additions, so an id given to both ends up not selected.
    for (qint64 identifier : std::as_const(added))
        selection.setSelected(identifier, true);
    for (qint64 identifier : std::as_const(removed))
        selection.setSelected(identifier, false);

    // The rows are read again after the changes, so the marks show the new state.
    if (list || (added.isEmpty() && removed.isEmpty())) {
        for (const MDSelection::Row &row : selection.rows(data().references())) {
            // A chosen row prints as "[x] ID  Title", an unchosen one with a blank between the
            // brackets; " (store)" is appended only when the row has a store.
            QString line = QStringLiteral("[%1] %2  %3").arg(row.checked ? QLatin1Char('x') : QLatin1Char(' ')).arg(row.identifier).arg(row.title);
            if (!row.store.isEmpty())
                line += QStringLiteral(" (%1)").arg(row.store);
            print(line);
        }
    }
    return Success;
}
