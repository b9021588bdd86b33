#pragma once

#include "clicommand.h"

// mardel-cli dropbox link|unlink|status: Mardel's access to the user's Dropbox, as the General
// pane of the preferences links and unlinks it. Linking prints the address to open and reads the
// code Dropbox shows there from standard input; the access is kept in the keyring only.
class DropboxCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("dropbox"); }
    QString summary() const override;
    QString help() const override;
    bool needsDatabase() const override { return false; }
    int run(const QStringList &arguments) override;

private:
    int link();
    int unlink();
    int status();
};
