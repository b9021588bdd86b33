#pragma once

#include "mdsyncdata.h"

#include <QString>

// How one sync run ended, for the job, the command line and the tests.
struct MDSyncOutcome
{
    enum Status {
        Completed,        // merged and written back (or uploaded)
        Canceled,         // stopped by the cancel command; nothing written back
        Failed,           // message says what went wrong; the shared copy was left as it was
        AwaitingApproval, // the approval page was opened; sync again after approving
        NotConfigured,    // no sync folder and no Dropbox app key (or key and secret)
        NotLinked,        // Dropbox is not linked, or withdrew the access: link it again
    };

    Status status = Failed;
    QString message;
    MDSyncData::Counts counts;

    bool isCompleted() const { return status == Completed; }
};
