#pragma once

#include "storeworkercommand.h"

// mardel-cli ranks: the chart ranks update of the application, without a window.
class RanksCommand : public StoreWorkerCommand
{
public:
    QString name() const override { return QStringLiteral("ranks"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
