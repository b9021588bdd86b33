/*
 * Checks the summary lines and range totals over two products, the app Zeta and the in-app Coins.
 * The sales written are 3 paid and 5 free units of Zeta on the 1st, 2 updates and 1 refunded unit
 * of Zeta on the 2nd, and 4 Coins sales. Royalty is per unit, so revenue is 3 × 0.70 + 4 × 0.50 −
 * 0.70 = 3.40. The summary tests read these counts through MDSummaryInfo and the range tests
 * through MDRangeTotals; one test works without the database.
 */
#include "viewsfixture.h"

#include "viewmodels/mdrangetotals.h"
#include "viewmodels/mdsummaryinfo.h"

#include "platform/settings.h"
#include "storage/mdutilities.h"

class SummaryInfoTest : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // An "in-app" product is not counted as an application: the short line says 1.
        addProduct(100, "Zeta", "iphone");
        addProduct(300, "Coins", "in-app");
        addSale(100, "2012-07-01", "1", 3, 0.70);
        addSale(100, "2012-07-01", "1", 5, 0.0);
        addSale(100, "2012-07-02", "7", 2, 0.0);
        addSale(100, "2012-07-02", "1", -1, 0.70);
        addSale(300, "2012-07-02", "IA1", 4, 0.5);
        data.references().reload();
    }
};

TEST_F(SummaryInfoTest, ShortAndLongLinesOfTheDatabaseAndOfAProduct)
{
    // Sales 7 are Zeta's 3 plus Coins' 4.
    EXPECT_EQ(MDSummaryInfo::summaryInfo(data.queries(), MDSummaryInfo::Short),
              QStringLiteral("1 applications, 7 sales, $%1").arg(MDUtilities::moneyString(3.4)))
        << "in-app purchases are not applications, but their sales count";
    EXPECT_EQ(MDSummaryInfo::summaryInfo(data.queries(), MDSummaryInfo::Long),
              QStringLiteral("5 downloads, 7 sales, 2 updates, 1 refunds, $%1").arg(MDUtilities::moneyString(3.4)));
    EXPECT_EQ(MDSummaryInfo::productSummaryInfo(data.queries(), 300),
              QStringLiteral("0 downloads, 4 sales, 0 updates, 0 refunds, $%1").arg(MDUtilities::moneyString(2.0)));
    // An unknown product gives all zeros rather than an error.
    EXPECT_EQ(MDSummaryInfo::productSummaryInfo(data.queries(), 999),
              QStringLiteral("0 downloads, 0 sales, 0 updates, 0 refunds, $%1").arg(MDUtilities::moneyString(0)));

    MDSale big;
    big.setSales(1234567);
    big.setRevenue(9876.5);
    EXPECT_EQ(MDSummaryInfo::shortText(12, big, QStringLiteral("€")),
              QStringLiteral("12 applications, %1 sales, €%2").arg(MDUtilities::countString(1234567), MDUtilities::moneyString(9876.5)));
}

TEST(SummaryInfo, StoredFormOutsideZeroAndOneReadsAsShort)
{
    struct Case {
        int stored;
        MDSummaryInfo::Form form;
    };
    for (const Case &c : {Case{0, MDSummaryInfo::Short}, Case{1, MDSummaryInfo::Long}, Case{2, MDSummaryInfo::Short},
                          Case{-1, MDSummaryInfo::Short}}) {
        // Only a stored 1 reads as long; 0, 2 and −1 all read as short.
        EXPECT_EQ(MDSummaryInfo::formFromStored(c.stored), c.form) << c.stored;
    }
    // Toggling flips the form, and the stored value is 1 for long and 0 for short.
    EXPECT_EQ(MDSummaryInfo::storedForm(MDSummaryInfo::toggled(MDSummaryInfo::Short)), 1);
    EXPECT_EQ(MDSummaryInfo::storedForm(MDSummaryInfo::toggled(MDSummaryInfo::Long)), 0);
}

TEST_F(SummaryInfoTest, RangeTotalsOfAllProductsOrOne)
{
    // Tab line order: total units, downloads, sales, updates, refunds, revenue. The total 15 is 5
    // + 7 + 2 + 1.
    EXPECT_EQ(MDRangeTotals::tabLine(MDRangeTotals::compute(data.figures(), day("2012-07-01"), day("2012-07-02"))),
              QStringLiteral("15\t5\t7\t2\t1\t3.40"));
    // Zeta on the 2nd: 2 updates and 1 refund make 3. The refund takes 0.70 off revenue.
    EXPECT_EQ(MDRangeTotals::tabLine(MDRangeTotals::compute(data.figures(), day("2012-07-02"), day("2012-07-02"), 100)),
              QStringLiteral("3\t0\t0\t2\t1\t-0.70"));
    EXPECT_EQ(MDRangeTotals::tabLine(MDRangeTotals::compute(data.figures(), day("2012-07-01"), day("2012-07-02"), -1)),
              QStringLiteral("0\t0\t0\t0\t0\t0.00"))
        << "a product identifier that names no product gives zeros, not every product";

    MDSale tiny;
    tiny.setRevenue(-0.001);
    // A revenue that rounds to zero prints unsigned.
    EXPECT_EQ(MDRangeTotals::tabLine(tiny), QStringLiteral("0\t0\t0\t0\t0\t0.00")) << "never -0.00";

    // The yen has no minor unit.
    Settings::setValue(QStringLiteral("Currency"), 3);
    MDSale yen;
    yen.setRevenue(344759.37);
    // With currency setting 3 (yen) the revenue prints with no decimals. The setting is put back
    // to 0 afterwards.
    EXPECT_EQ(MDRangeTotals::tabLine(yen), QStringLiteral("0\t0\t0\t0\t0\t344759"));
    Settings::setValue(QStringLiteral("Currency"), 0);
}
