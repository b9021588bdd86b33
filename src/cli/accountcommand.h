#pragma once

#include "clicommand.h"

#include <QStringList>

// mardel-cli account add|list|remove: the accounts list of the preferences, for machines
// without a desktop. The list ("Accounts") holds Apple ID and vendor number; the password
// goes to the keyring only.
class AccountCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("account"); }
    QString summary() const override;
    QString help() const override;
    QString helpFor(const QStringList &arguments) const override;
    bool needsDatabase() const override { return false; }
    int run(const QStringList &arguments) override;

private:
    int add(const QStringList &arguments);
    int list(const QStringList &arguments);
    int remove(const QStringList &arguments);
};
