/*
 * Checks the details table model using three hand-built day rows, one of which carries two product
 * children. The row helper builds a top-level sale from a date string, a total and a revenue, plus
 * the given number of detail children. The fixture lists the days out of date order, so the test
 * also sees the table's own ordering.
 */
#include "../storage/storagefixture.h"

#include "views/mddetailscontroller.h"

#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include <QIcon>

namespace {

// Children get descending totals, children − i, so with two children the first has total 2 and the
// second 1. Their dates stay unset.
MDSale row(const char *date, qint64 total, double revenue, int children = 0)
{
    MDSale sale;
    sale.setDate(MDDate::dateFromDbString(QString::fromLatin1(date)));
    sale.setDescription(QString::fromLatin1(date));
    sale.setTotal(total);
    sale.setRevenue(revenue);
    std::vector<MDSale> details;
    for (int i = 0; i < children; ++i) {
        MDSale child;
        child.setIsDetail(true);
        child.setTotal(children - i); // newest first: descending totals
        child.setDescription(QStringLiteral("child %1").arg(i));
        details.push_back(child);
    }
    sale.setDetails(details);
    return sale;
}

} // namespace

// Each test starts with no saved settings (StorageTest resets the home).
class DetailsTest : public StorageTest
{
protected:
    QList<MDSale> rows{row("2012-07-02", 5, 3.5), row("2012-07-01", 9, 1.0, 2), row("2012-07-03", 1, 7.25)};
};

TEST_F(DetailsTest, RowsOpenToTheirChildrenAndOnlyTopLevelRowsCarryTheTrolley)
{
    MDDetailsController details(QStringLiteral("T"));
    // setSales shows the rows newest first, 3 July, 2 July, 1 July, whatever order they were given
    // in.
    details.setSales(rows);
    ASSERT_EQ(details.rowCount(), 3);
    const int icon = MDDetailsController::columnOfIdentifier(QStringLiteral("icon"));
    const int revenue = MDDetailsController::columnOfIdentifier(QStringLiteral("revenue"));
    const int total = MDDetailsController::columnOfIdentifier(QStringLiteral("total"));

    const QModelIndex parent = details.index(2, 0); // 2012-07-01, the one with children
    ASSERT_EQ(details.rowCount(parent), 2);
    EXPECT_EQ(details.rowCount(details.index(0, 0)), 0);
    EXPECT_TRUE(details.flags(details.index(0, 0)).testFlag(Qt::ItemNeverHasChildren)) << "a day without children does not open";
    const QModelIndex child = details.index(0, 0, parent);
    EXPECT_EQ(details.parent(child), parent);
    EXPECT_EQ(details.rowCount(child), 0);

    // Only a top-level row's icon cell is decorated with the Trolley icon. A child's icon cell has
    // no decoration, and the icon column has no display text.
    EXPECT_EQ(details.data(details.index(0, icon), Qt::DecorationRole).value<QIcon>().name(), QStringLiteral("Trolley"));
    EXPECT_FALSE(details.data(details.index(0, icon, parent), Qt::DecorationRole).isValid());
    EXPECT_EQ(details.data(details.index(0, revenue)).toString(), MDUtilities::moneyString(7.25));
    // The first child's total is 2, shown through countString.
    EXPECT_EQ(details.data(details.index(0, total, parent)).toString(), MDUtilities::countString(2));
    EXPECT_EQ(details.data(details.index(0, icon)).toString(), QString());
}
