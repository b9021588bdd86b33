#pragma once

#include "clicommand.h"

// mardel-cli rates: downloads the euro reference rates and gives the sales lines whose proceeds
// match no price tier their revenue. The same pass runs after every import and download.
class RatesCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("rates"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;

    // The pass after an import or download: downloads the rates when lines wait for rates the
    // cache lacks (always with forceFetch), converts, and prints what it did. Answers false
    // when the rates could not be downloaded or the lines not written.
    // The proceeds currencies of the report files given are learnt first.
    static bool convertPendingRevenue(bool forceFetch, const QStringList &reportFiles = QStringList());
};
