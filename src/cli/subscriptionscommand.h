#pragma once

#include "clicommand.h"

#include "viewmodels/mdperiodgrouping.h"

#include <QDate>

// mardel-cli subscriptions --from DAY --to DAY [--by PERIOD] [--product ID]: the Subscriptions
// view's figures as a table of periods, then the range's tiles, through the same computation
// as the view.
class SubscriptionsCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("subscriptions"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;

    // What the figures are asked for, shared with `export subscriptions`.
    struct Query
    {
        QDate from;
        QDate to;
        MDPeriodGrouping::GroupBy groupBy = MDPeriodGrouping::Day;
        qint64 product = -1;
    };
    // Reads --from, --to, --by and --product; answers Success or the usage error printed for
    // the command given.
    static int readQuery(const CliCommand &command, const CliOptions &options, Query *query);
};
