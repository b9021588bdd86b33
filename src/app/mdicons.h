#pragma once

#include <QIcon>
#include <QString>

class QToolButton;
class QWidget;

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
// A small icon button of a list pane (add, remove): the icon, a name to find it by, its tool tip
// and the name a screen reader says.
QToolButton *toolButton(Kind kind, const QString &objectName, const QString &toolTip, const QString &accessibleName,
                        QWidget *parent);
// The application's own icon ("mardel" in the theme, else the built-in drawing).
QIcon applicationIcon();

} // namespace MDIcons
