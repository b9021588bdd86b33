/*
 * Maps each MDIcons::Kind to an icon. themed() tries the listed desktop theme names in order, each
 * first plain and then with "-symbolic". The first name the theme has wins; when none is found, it
 * falls back to a standard pixmap of the application's style. toolButton() builds a list pane's
 * button around such an icon, and applicationIcon() registers the built-in resource before it
 * looks in the theme.
 */
#include "mdicons.h"

#include <QToolButton>

#include <QApplication>
#include <QStyle>

#include <initializer_list>

// A static library's resources are only linked in when something asks for them; this must
// stand outside any namespace.
static void initIconResources()
{
    // Registers the resources compiled from the file named mardel_app_icons; applicationIcon()
    // calls this before reading its fallback path.
    Q_INIT_RESOURCE(mardel_app_icons);
}

namespace {

// Theme names first, then their symbolic forms, which newer themes ship instead.
QIcon themed(std::initializer_list<const char *> names, QStyle::StandardPixmap fallback)
{
    // For Sync, the lookups go "emblem-synchronizing", then "emblem-synchronizing-symbolic", then
    // "view-refresh" and "view-refresh-symbolic", and only then SP_BrowserReload.
    for (const char *name : names) {
        const QString plain = QString::fromLatin1(name);
        if (QIcon::hasThemeIcon(plain))
            return QIcon::fromTheme(plain);
        const QString symbolic = plain + QStringLiteral("-symbolic");
        if (QIcon::hasThemeIcon(symbolic))
            return QIcon::fromTheme(symbolic);
    }
    // Takes the style from QApplication, so this needs a QApplication to exist.
    return QApplication::style()->standardIcon(fallback);
}

} // namespace

namespace MDIcons {

QIcon icon(Kind kind)
{
    // Some kinds share theme names: Ranks and PaneRanks match completely, while Preferences and
    // PaneGeneral differ only in their fallback (SP_FileDialogDetailedView against
    // SP_ComputerIcon).
    switch (kind) {
    case Import:
        return themed({"document-import", "document-open"}, QStyle::SP_DialogOpenButton);
    case DownloadReports:
        return themed({"folder-download", "emblem-downloads", "go-down"}, QStyle::SP_ArrowDown);
    case Reviews:
        return themed({"chat-message-new", "mail-message-new"}, QStyle::SP_FileDialogContentsView);
    case Ratings:
        return themed({"starred", "emblem-favorite"}, QStyle::SP_DialogYesButton);
    case Ranks:
        return themed({"view-sort-descending", "view-list"}, QStyle::SP_FileDialogListView);
    case Sync:
        return themed({"emblem-synchronizing", "view-refresh"}, QStyle::SP_BrowserReload);
    case Cancel:
        return themed({"process-stop"}, QStyle::SP_BrowserStop);
    case Preferences:
        return themed({"preferences-system", "preferences-other"}, QStyle::SP_FileDialogDetailedView);
    case Print:
        return themed({"document-print"}, QStyle::SP_FileDialogDetailedView);
    case Export:
        return themed({"document-export", "document-save-as"}, QStyle::SP_DialogSaveButton);
    case Quit:
        return themed({"application-exit"}, QStyle::SP_DialogCloseButton);
    case WebSite:
        return themed({"web-browser", "applications-internet"}, QStyle::SP_DirHomeIcon);
    case About:
        return themed({"help-about"}, QStyle::SP_MessageBoxInformation);
    case Add:
        return themed({"list-add"}, QStyle::SP_FileDialogNewFolder);
    case Remove:
        return themed({"list-remove"}, QStyle::SP_TrashIcon);
    case PaneGeneral:
        return themed({"preferences-system", "preferences-other"}, QStyle::SP_ComputerIcon);
    case PaneAccounts:
        return themed({"system-users", "avatar-default"}, QStyle::SP_DirHomeIcon);
    case PaneReports:
        return themed({"x-office-document", "text-x-generic"}, QStyle::SP_FileIcon);
    case PaneRanks:
        return themed({"view-sort-descending", "view-list"}, QStyle::SP_FileDialogListView);
    case PaneReviews:
        return themed({"chat-message-new", "starred"}, QStyle::SP_FileDialogContentsView);
    case PaneUpdate:
        return themed({"system-software-update", "view-refresh"}, QStyle::SP_BrowserReload);
    case Warning:
        return themed({"dialog-warning"}, QStyle::SP_MessageBoxWarning);
    case Error:
        return themed({"dialog-error"}, QStyle::SP_MessageBoxCritical);
    case Information:
        return themed({"dialog-information"}, QStyle::SP_MessageBoxInformation);
    case Close:
        return themed({"window-close"}, QStyle::SP_TitleBarCloseButton);
    }
    // Reached only for a value outside the enum, which gives a null icon.
    return QIcon();
}

QIcon applicationIcon()
{
    // An icon named "mardel" in the theme wins over the built-in drawing.
    initIconResources();
    if (QIcon::hasThemeIcon(QStringLiteral("mardel")))
        return QIcon::fromTheme(QStringLiteral("mardel"));
    return QIcon(QStringLiteral(":/mardel/app/mardel.svg"));
}

QToolButton *toolButton(Kind kind, const QString &objectName, const QString &toolTip, const QString &accessibleName,
                        QWidget *parent)
{
    // The parent takes ownership of the button. No text is set, so the tool tip and the accessible
    // name are what describe it.
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icon(kind));
    button->setToolTip(toolTip);
    button->setAccessibleName(accessibleName);
    return button;
}

} // namespace MDIcons
