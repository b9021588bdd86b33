#pragma once

#include "storeworkercommand.h"

// mardel-cli reviews: the reviews and ratings download of the application, without a window.
class ReviewsCommand : public StoreWorkerCommand
{
public:
    QString name() const override { return QStringLiteral("reviews"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
