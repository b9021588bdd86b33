// One sum that cannot be computed: the command line fails with the reason and the window shows
// it in place of the figures, until the row is set aside.

#include "../viewmodels/viewsfixture.h"

#include "views/mddashboardcontroller.h"
#include "views/mdmenucontroller.h"
#include "views/mdstatepane.h"

#include "clirun.h"

#include <QAction>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Runs the command-line program at the build-provided MARDEL_CLI_PATH with the given arguments and
// returns its exit code, standard output and standard error.
CliRun cli(const QStringList &arguments)
{
    return CliRun::of(QStringLiteral(MARDEL_CLI_PATH), arguments);
}

} // namespace

using FiguresFailureTest = ViewsTest;

TEST_F(FiguresFailureTest, AFailingSumIsAnErrorInTheCommandLineAndTheWindow)
{
    addProduct(100, "Zeta", "iphone");
    addSale(100, "2012-07-01", "1", 3, 0.70);
    addSale(100, "2012-07-01", "1", 1, 0.70);
    // Another program's row, which no import or sync lets in: the sums of units overflow.
    ASSERT_TRUE(sqlExec(db, "UPDATE sales SET units = 9223372036854775807 WHERE units = 1"));
    data.references().reload();
    const QString message = QStringLiteral("The figures could not be computed: integer overflow");

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("dashboard.csv"));
    // Each command that needs the sums must exit with 1 and print only the prefixed message on
    // stderr. It must write nothing to stdout, and the export must leave no file behind.
    const QList<QStringList> commands = {
        {"summary"},
        {"totals", "--from", "2012-07-01", "--to", "2012-07-31"},
        {"export", "dashboard", "--from", "2012-07-01", "--to", "2012-07-31", "--by", "day", csv},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
        const CliRun run = cli(command);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.trimmed(), QStringLiteral("mardel-cli: ") + message);
        EXPECT_EQ(run.out, QString()) << "no zeros on the way";
    }
    EXPECT_FALSE(QFileInfo::exists(csv));

    // In the window the dashboard stays current but the failure pane is shown. The message is its
    // title and the summary button's text, and print and export are disabled.
    MDMenuController menu(data.queries());
    menu.refresh();
    ASSERT_EQ(menu.currentController(), menu.dashboardController());
    EXPECT_EQ(menu.shownView(), menu.failedView());
    EXPECT_EQ(static_cast<MDStatePane *>(menu.failedView())->title(), message);
    EXPECT_EQ(menu.summaryButtonTitle(), message);
    EXPECT_FALSE(menu.printAction()->isEnabled());
    EXPECT_FALSE(menu.exportAction()->isEnabled());

    // check reports the row and exits with 1. check --repair sets the row aside, exits with 0 and
    // reports the figures as computed.
    const CliRun check = cli({"check"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains(QStringLiteral("Rows out of range: 1 sales row (units out of range)."))) << check.out.toStdString();
    const CliRun repair = cli({"check", "--repair"});
    EXPECT_EQ(repair.exitCode, 0) << repair.err.toStdString();
    EXPECT_TRUE(repair.out.contains(QStringLiteral("Set aside: 1 sales row (units out of range)."))) << repair.out.toStdString();
    EXPECT_TRUE(repair.out.contains(QStringLiteral("Figures: computed."))) << repair.out.toStdString();

    // After the repair a refresh brings back the dashboard. The summary counts the remaining 3
    // units, and 3 × 0.70 = 2.10 gives the $2 prefix.
    menu.refresh();
    EXPECT_EQ(menu.shownView(), menu.dashboardController()->view());
    EXPECT_TRUE(menu.summaryButtonTitle().startsWith(QStringLiteral("1 applications, 3 sales, $2"))) << menu.summaryButtonTitle().toStdString();
    EXPECT_TRUE(menu.exportAction()->isEnabled());
    EXPECT_EQ(cli({"summary"}).exitCode, 0);
}
