#pragma once

#include <QIcon>

// The application's icons: the desktop theme's icon when it has one (so that the window fits
// the user's desktop), otherwise a scalable icon of the style.
namespace MDIcons {

enum Kind {
    Import,
    DownloadReports,
    Reviews,
    Ratings,
    Ranks,
    Sync,
    Cancel,
    Preferences,
    Print,
    Export,
    Quit,
    WebSite,
    About,
    Add,
    Remove,
    PaneGeneral,
    PaneAccounts,
    PaneReports,
    PaneRanks,
    PaneReviews,
    PaneUpdate,
    Warning,
    Error,
    Information,
    Close,
};

QIcon icon(Kind kind);
// The application's own icon ("mardel" in the theme, else the built-in drawing).
QIcon applicationIcon();

} // namespace MDIcons
