/*
 * Builds the main window's widgets once, in the constructor: a vertical stack of the message bar,
 * a splitter holding the sidebar column and the views' stack, and the fixed-height bottom bar. The
 * menus create the command actions, and the toolbar reuses the same QAction objects, so enabling
 * or disabling an item changes both places. The builder helpers depend on the constructor's order:
 * the splitter's two widgets come from their helpers, and the bar buttons need the bottom bar to
 * exist. The frame is stored through Settings on every close and restored against the screens'
 * areas by restoreFrame. A drag is accepted only when every URL in it is a local file, and the
 * dropped paths leave through filesDropped.
 */
#include "mdmainwindow.h"

#include "mdicons.h"
#include "mdmessagebar.h"
#include "mdprogresspanel.h"
#include "mdwindowgeometry.h"

#include "platform/settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {
// The Settings key for the saved geometry, shared by restoreFrame and saveFrame.
const char *const kFrameName = "Main";
// Fixed height of the bottom bar in pixels; makeBarButton takes its square button side from it, 35
// - 8 = 27.
constexpr int kBottomBorder = 35;
// Size for a window with no usable saved frame; it goes through MDWindowGeometry::firstSize with
// the primary screen's area before resize() gets it.
constexpr QSize kFirstSize(1024, 680);
// restoreFrame takes, per dimension, the smaller of this and what firstSize returns for it on the
// primary screen.
constexpr QSize kMinimumSize(760, 480);
// The stack ignores its pages' width hints (see below), so this is its only floor on width.
constexpr int kContentMinimumWidth = 320;

// The local files and folders a drag carries; empty when it carries anything else.
QStringList localPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        // A single non-local URL, such as a web link, empties the whole result, so a mixed drag is
        // refused rather than partly imported.
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}
} // namespace

MDMainWindow::MDMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Mardel"));
    setWindowIcon(MDIcons::applicationIcon());
    // Report files and folders dropped anywhere on the window are imported.
    setAcceptDrops(true);

    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Under the toolbar, above sidebar and view: what went wrong with the last job.
    m_messageBar = new MDMessageBar(central);
    outer->addWidget(m_messageBar);

    auto *splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    splitter->setChildrenCollapsible(false);

    // Each helper creates its widget with the splitter as parent; the addWidget calls below fix
    // their order, sidebar at index 0 and content at index 1, which the stretch factors and sizes
    // refer to.
    createSidebarColumn(splitter);
    createContentArea(splitter);

    splitter->addWidget(m_sidebarColumn);
    splitter->addWidget(m_content);
    // Stretch 0 for the sidebar and 1 for the content: when the window grows or shrinks, the views
    // take the change.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // An initial 240 to 760 split; QSplitter shares out the real width in this ratio when the
    // total differs.
    splitter->setSizes({240, 760});
    // Stretch 1 lets the splitter take all the height between the message bar and the bottom bar.
    outer->addWidget(splitter, 1);

    // The bottom bar must exist before makeBarButton runs, since the buttons are parented to
    // m_bottomBar.
    createBottomBar(central);
    outer->addWidget(m_bottomBar);

    setCentralWidget(central);

    // buildToolBar adds the actions that buildMenus creates, so the menus must be built first.
    buildMenus();
    buildToolBar();

    m_importButton = makeBarButton(QStringLiteral("importButton"), MDIcons::icon(MDIcons::Import),
                                   tr("Import reports"));
    m_downloadButton = makeBarButton(QStringLiteral("downloadButton"),
                                     MDIcons::icon(MDIcons::DownloadReports), tr("Download reports"));
    m_bottomLayout->addWidget(m_importButton);
    m_bottomLayout->addWidget(m_downloadButton);
    m_bottomLayout->addStretch(1);
}

// The sidebar's column: the sidebar view above the progress panel.
void MDMainWindow::createSidebarColumn(QWidget *parent)
{
    m_sidebarColumn = new QWidget(parent);
    m_sidebarColumn->setObjectName(QStringLiteral("sidebarColumn"));
    m_sidebarLayout = new QVBoxLayout(m_sidebarColumn);
    m_sidebarLayout->setContentsMargins(0, 0, 0, 0);
    m_sidebarLayout->setSpacing(0);
    // Together with setChildrenCollapsible(false) on the splitter, the sidebar is never squeezed
    // below 200 pixels.
    m_sidebarColumn->setMinimumWidth(200);

    // Until the sidebar view is put in, an empty frame holds its place.
    auto *placeholder = new QFrame(m_sidebarColumn);
    placeholder->setObjectName(QStringLiteral("sidebarPlaceholder"));
    placeholder->setFrameShape(QFrame::StyledPanel);
    placeholder->setBackgroundRole(QPalette::Base);
    placeholder->setAutoFillBackground(true);
    // setSidebarView finds the widget to swap out through this member, and recognises the
    // placeholder by its object name to delete it.
    m_sidebarView = placeholder;
    // Stretch 1 against the panel's 0: the sidebar view takes all the height the progress panel
    // does not need.
    m_sidebarLayout->addWidget(placeholder, 1);

    m_progressView = new MDProgressPanel(m_sidebarColumn);
    m_sidebarLayout->addWidget(m_progressView, 0);
}

// The views' stack, showing the name until the first view is chosen.
void MDMainWindow::createContentArea(QWidget *parent)
{
    m_content = new QStackedWidget(parent);
    m_content->setObjectName(QStringLiteral("contentArea"));
    // The sidebar keeps the width the user gave it whichever view is shown: a view's own
    // minimum (the stack takes the largest of all views shown so far) never takes room from it.
    m_content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_content->setMinimumWidth(kContentMinimumWidth);
    auto *welcome = new QLabel(tr("Mardel"), m_content);
    welcome->setAlignment(Qt::AlignCenter);
    // Disabled, the label is drawn in the style's greyed text; the font is then doubled, so a
    // 10-point font becomes 20.
    welcome->setEnabled(false);
    QFont big = welcome->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    welcome->setFont(big);
    // The first page added, index 0, is what the stack shows until another page is made current.
    m_content->addWidget(welcome);
}

void MDMainWindow::createBottomBar(QWidget *parent)
{
    m_bottomBar = new QFrame(parent);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    // The cast holds because m_bottomBar was just created as a QFrame; the member itself is typed
    // QWidget.
    static_cast<QFrame *>(m_bottomBar)->setFrameShape(QFrame::NoFrame);
    m_bottomBar->setFixedHeight(kBottomBorder);
    m_bottomLayout = new QHBoxLayout(m_bottomBar);
    m_bottomLayout->setContentsMargins(6, 2, 8, 2);
    m_bottomLayout->setSpacing(2);
}

QAction *MDMainWindow::addItem(QMenu *menu, const QString &name, const QString &text, const QIcon &icon,
                               const QKeySequence &shortcut)
{
    // The action is created by and belongs to the menu; the toolbar only shows it.
    auto *action = menu->addAction(icon, text);
    action->setObjectName(name);
    // An empty sequence, as the help items pass, leaves the action without a shortcut.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

void MDMainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    m_importReportItem = addItem(file, QStringLiteral("importReportItem"), tr("&Import…"),
                                 MDIcons::icon(MDIcons::Import), QKeySequence::Open);
    file->addSeparator();
    m_printItem = addItem(file, QStringLiteral("printItem"), tr("&Print…"), MDIcons::icon(MDIcons::Print),
                          QKeySequence::Print);
    m_exportItem = addItem(file, QStringLiteral("exportItem"), tr("&Export…"),
                           MDIcons::icon(MDIcons::Export), QKeySequence(Qt::CTRL | Qt::Key_E));
    m_printItem->setEnabled(false);
    m_exportItem->setEnabled(false);
    file->addSeparator();
    m_quitItem = addItem(file, QStringLiteral("quitItem"), tr("&Quit"), MDIcons::icon(MDIcons::Quit),
                         QKeySequence::Quit);
    // The role lets platforms with an application menu move the item there; the Preferences and
    // About items do the same.
    m_quitItem->setMenuRole(QAction::QuitRole);

    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    // Where the platform defines no Preferences key, the standard sequence is empty and Ctrl+Comma
    // is used instead.
    const QKeySequence preferencesKeys = QKeySequence(QKeySequence::Preferences).isEmpty()
                                             ? QKeySequence(Qt::CTRL | Qt::Key_Comma)
                                             : QKeySequence(QKeySequence::Preferences);
    m_preferencesItem = addItem(edit, QStringLiteral("preferencesItem"), tr("Pr&eferences…"),
                                MDIcons::icon(MDIcons::Preferences), preferencesKeys);
    m_preferencesItem->setMenuRole(QAction::PreferencesRole);

    QMenu *store = menuBar()->addMenu(tr("&Store"));
    m_downloadReportItem = addItem(store, QStringLiteral("downloadReportItem"), tr("Download &Reports"),
                                   MDIcons::icon(MDIcons::DownloadReports), QKeySequence(Qt::CTRL | Qt::Key_R));
    m_downloadReviewItem = addItem(store, QStringLiteral("downloadReviewItem"), tr("Download Re&views"),
                                   MDIcons::icon(MDIcons::Reviews),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    m_downloadRatingItem = addItem(store, QStringLiteral("downloadRatingItem"), tr("Download R&atings"),
                                   MDIcons::icon(MDIcons::Ratings),
                                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    m_downloadRanksItem = addItem(store, QStringLiteral("downloadRanksItem"), tr("Update Ra&nks"),
                                  MDIcons::icon(MDIcons::Ranks), QKeySequence(Qt::CTRL | Qt::Key_K));
    store->addSeparator();
    m_syncDropboxItem = addItem(store, QStringLiteral("syncDropboxItem"), tr("Sync with &Dropbox"),
                                MDIcons::icon(MDIcons::Sync), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    store->addSeparator();
    m_cancelItem = addItem(store, QStringLiteral("cancelItem"), tr("&Cancel"), MDIcons::icon(MDIcons::Cancel),
                           QKeySequence(Qt::CTRL | Qt::Key_Period));
    m_cancelItem->setEnabled(false);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    m_visitWebSiteItem = addItem(help, QStringLiteral("visitWebSiteItem"), tr("Visit &Web Site"),
                                 MDIcons::icon(MDIcons::WebSite), QKeySequence());
    help->addSeparator();
    m_aboutItem = addItem(help, QStringLiteral("aboutItem"), tr("&About Mardel"), MDIcons::icon(MDIcons::About),
                          QKeySequence());
    m_aboutItem->setMenuRole(QAction::AboutRole);
}

void MDMainWindow::buildToolBar()
{
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Blocks the right-click menu QMainWindow would offer, whose entries let the user hide the
    // toolbar.
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolBar->addAction(m_importReportItem);
    m_toolBar->addAction(m_downloadReportItem);
    m_toolBar->addAction(m_downloadReviewItem);
    m_toolBar->addAction(m_downloadRanksItem);
    m_toolBar->addAction(m_syncDropboxItem);
    // The expanding spacer pushes the Preferences action to the far end; the ratings item stays in
    // the menu only.
    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(m_preferencesItem);

    // Short labels under the icons; the menus keep the full texts.
    m_importReportItem->setIconText(tr("Import"));
    m_downloadReportItem->setIconText(tr("Reports"));
    m_downloadReviewItem->setIconText(tr("Reviews"));
    m_downloadRanksItem->setIconText(tr("Ranks"));
    m_syncDropboxItem->setIconText(tr("Sync"));
    m_preferencesItem->setIconText(tr("Preferences"));
}

QToolButton *MDMainWindow::makeBarButton(const QString &name, const QIcon &icon, const QString &tip)
{
    auto *button = new QToolButton(m_bottomBar);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    // With the layout's 2-pixel top and bottom margins, 27-pixel buttons fit within the bar's 31
    // pixels of content height.
    const int side = kBottomBorder - 8;
    button->setFixedSize(side, side);
    return button;
}

QList<QObject *> MDMainWindow::downloadControls() const
{
    // Typed QObject because the list mixes QAction and QToolButton; callers must handle both
    // kinds.
    return {m_importReportItem, m_downloadReportItem, m_downloadReviewItem, m_downloadRatingItem,
            m_downloadRanksItem, m_syncDropboxItem, m_importButton, m_downloadButton};
}

void MDMainWindow::setSidebarView(QWidget *view)
{
    // A null view, or the one already shown, changes nothing, so a repeated call neither reinserts
    // nor hides it.
    if (!view || view == m_sidebarView)
        return;
    QWidget *old = m_sidebarView;
    // Inserted at index 0 before the old view is removed, so the progress panel stays last in the
    // column.
    m_sidebarLayout->insertWidget(0, view, 1);
    m_sidebarView = view;
    if (old) {
        m_sidebarLayout->removeWidget(old);
        // A replaced view other than the placeholder is only hidden and taken out of the layout;
        // it stays a child of the column and is not deleted here.
        old->hide();
        if (old->objectName() == QLatin1String("sidebarPlaceholder"))
            old->deleteLater();
    }
}

bool MDMainWindow::isWindowVisible() const
{
    return isVisible() && !isMinimized();
}

void MDMainWindow::setBadgeCount(qint64 count)
{
    // Negative counts clamp to 0, which restores the plain title; a count of 5 adds "(5 new)".
    m_badgeCount = qMax<qint64>(0, count);
    setWindowTitle(m_badgeCount > 0 ? tr("Mardel (%1 new)").arg(m_badgeCount) : QStringLiteral("Mardel"));
}

void MDMainWindow::restoreFrame()
{
    // value(0) gives an empty rectangle instead of failing when no area is reported.
    const QRect primary = MDWindowGeometry::availableAreas().value(0);
    // A small screen, or a large scale, leaves less room than the usual minimum.
    setMinimumSize(kMinimumSize.boundedTo(MDWindowGeometry::firstSize(kMinimumSize, primary)));
    const QByteArray frame = Settings::value(QString::fromLatin1(kFrameName)).toByteArray();
    // An empty stored value and one that restoreGeometry rejects both lead to the first-run size,
    // centred on the primary screen.
    if (frame.isEmpty() || !restoreGeometry(frame)) {
        resize(MDWindowGeometry::firstSize(kFirstSize, primary));
        // For example, a 1024 by 680 window on a 1920 by 1080 area at the origin ends with its
        // top-left at about (448, 200).
        QRect centred(QPoint(0, 0), size());
        centred.moveCenter(primary.center());
        move(centred.topLeft());
    }
    // A frame saved on a larger screen, or on one that is gone, comes back within reach.
    MDWindowGeometry::fitToScreens(this);
}

void MDMainWindow::saveFrame() const
{
    Settings::setValue(QString::fromLatin1(kFrameName), saveGeometry());
}

void MDMainWindow::closeEvent(QCloseEvent *event)
{
    // The frame is written on every close event, before the base class handles it.
    saveFrame();
    QMainWindow::closeEvent(event);
}

void MDMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show schedules the fit; the zero-delay timer runs it after the show has been
    // processed, and later shows keep the user's placement.
    if (!m_shownBefore) {
        m_shownBefore = true;
        // The decoration's size is known now.
        QTimer::singleShot(0, this, [this] { MDWindowGeometry::fitToScreens(this); });
    }
    // Emitted on every show that leaves the window visible and not minimised.
    if (isWindowVisible())
        emit becameVisible();
}

void MDMainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // Only a change away from being minimised counts; maximising a window that was not
        // minimised emits nothing.
        if ((change->oldState() & Qt::WindowMinimized) && isWindowVisible())
            emit becameVisible();
    }
}

void MDMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag left unaccepted here is never delivered to dropEvent, which still checks the paths
    // again.
    if (!localPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MDMainWindow::dropEvent(QDropEvent *event)
{
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    emit filesDropped(paths);
}
