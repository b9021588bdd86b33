/*
 * Picks an application's review source: the first API key account that has a vendor number and
 * whose account name equals the application's account wins; otherwise the public feed is chosen,
 * with a default account.
 */
#include "mdreviewsource.h"

#include "storage/mdapplication.h"

MDReviewSource::Choice MDReviewSource::forApplication(const MDApplication &application,
                                                      const QList<MDApiKeyAccount> &accounts)
{
    Choice choice;
    const MDApiKeyAccount *found = nullptr;
    for (const MDApiKeyAccount &account : accounts) {
        if (!account.vendor.isEmpty() && account.accountName() == application.account()) {
            found = &account;
            break;
        }
    }
    // An application without an account uses the only account when there is exactly one; with none
    // or several accounts it stays on the public feed.
    if (!found && application.account().isEmpty() && accounts.size() == 1)
        found = &accounts.first();
    if (found) {
        choice.kind = Kind::ConnectApi;
        choice.account = *found;
    }
    return choice;
}

MDReviewSource::Choice MDReviewSource::forApplication(const MDApplication &application)
{
    return forApplication(application, MDApiKeyAccounts::accounts());
}

QString MDReviewSource::describe(const Choice &choice)
{
    if (choice.kind == Kind::ConnectApi)
        return QStringLiteral("App Store Connect API (key %1)").arg(choice.account.keyId);
    return QStringLiteral("Public reviews feed");
}
