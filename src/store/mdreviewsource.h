#pragma once

#include "reports/mdapikeyaccounts.h"

#include <QList>
#include <QString>

class MDApplication;

// Where the current store service reads an application's reviews: through the App Store
// Connect API when an API key account can read them, from the public reviews feed otherwise.
// An account can read the products its vendor number brought in; a product imported from a
// file (no account) is read with the API key account when there is exactly one.
class MDReviewSource
{
public:
    enum class Kind { ConnectApi, PublicFeed };

    struct Choice
    {
        Kind kind = Kind::PublicFeed;
        MDApiKeyAccount account; // set for ConnectApi
    };

    static Choice forApplication(const MDApplication &application, const QList<MDApiKeyAccount> &accounts);
    static Choice forApplication(const MDApplication &application);

    // How the Reviews pane and the command line name it: "App Store Connect API (key K)" or
    // "Public reviews feed".
    static QString describe(const Choice &choice);

private:
    MDReviewSource() = delete;
};
