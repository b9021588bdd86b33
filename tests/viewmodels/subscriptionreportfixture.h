/*
 * Builds the business that every SubscriptionReportTest reads. Each test gets ViewsTest's fresh
 * database, sets the display currency setting to 1, then imports every hand-computed subscription
 * file. It then parses the fixture's exchange rates and converts the stored proceeds, so the
 * report sees converted amounts. Any failed import or conversion stops the test before its body
 * runs.
 */
#pragma once

#include "viewsfixture.h"

#include "../reports/subscriptionfixture.h"

#include "platform/settings.h"
#include "reports/mdexchangerates.h"
#include "reports/mdproceedscurrencies.h"
#include "reports/mdrevenueconverter.h"
#include "reports/mdsubscriptionimporter.h"

// The hand-computed business of SubscriptionFixture::handComputedFiles, imported and converted,
// with the euro as display currency.
class SubscriptionReportTest : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // Stored before the proceeds are converted. Each test here expects euro amounts unless it
        // changes the setting itself.
        Settings::setValue(QStringLiteral("Currency"), 1);
        writeFixture(db);
    }

    static void writeFixture(sqlite3 *db)
    {
        MDSubscriptionImporter importer(db);
        for (const auto &[name, bytes] : SubscriptionFixture::handComputedFiles()) {
            const MDImportResult r = importer.importData(bytes, name);
            // Every fixture file must import. Otherwise the hand-computed figures would not hold.
            ASSERT_EQ(r.status, MDImportResult::Imported) << name.toStdString() << ": " << r.error.toStdString();
        }
        MDExchangeRates rates;
        QString error;
        ASSERT_TRUE(rates.parse(SubscriptionFixture::handComputedRates(), &error)) << error.toStdString();
        const MDRevenueConversion conversion = MDRevenueConverter(db).convert(rates, MDProceedsCurrencies());
        ASSERT_TRUE(conversion.error.isEmpty()) << conversion.error.toStdString();
        // The tenge proceeds have no rate among the fixture's rates, so these rows stay
        // unconverted. The reports then count them as unpriced.
        ASSERT_EQ(conversion.unconvertedSubscriptionRows, 2); // the tenge rows of both days
    }
};
