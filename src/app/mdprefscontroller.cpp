/*
 * Builds and runs the preferences window. The constructor finds the command-line tool for the
 * download timer, registers setting defaults, and builds a toolbar of checkable actions in an
 * exclusive group, above a stacked widget that holds one pane per action. A toolbar click goes
 * through choosePane, which remembers the choice, to showPane, which swaps the stacked pane and
 * resizes the window to fit it. Each control's slot writes its setting and syncs at once.
 * showSettings and refresh push stored values back into the controls, blocking signals where a
 * change made by code would otherwise write the setting again. The timer switch queries MDSchedule
 * synchronously under a busy cursor.
 */
#include "mdprefscontroller.h"

#include "mdaccountscontroller.h"
#include "mdappscontroller.h"
#include "mddropboxlinkbox.h"
#include "mdicons.h"
#include "mdstorescontroller.h"
#include "mdtopscontroller.h"
#include "mdwindowgeometry.h"
#include "prefswindow.h"

#include "platform/config.h"
#include "store/mdstoreservice.h"
#include "platform/mdschedule.h"
#include "platform/mdstatustext.h"
#include "platform/settings.h"
#include "platform/settingsdefaults.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// One toolbar entry. The identifier is also the action's object name, the key of m_items and
// m_panes, and the value stored in SelectedPrefView.
struct PaneItem
{
    const char *identifier;
    const char *label;
    MDIcons::Kind icon;
};

// Both the toolbar order and the shortcut order come from this array: the n-th entry gets Ctrl+n.
// The labels are marked in the class's translation context, so tr() inside the class finds them.
const PaneItem kPanes[] = {
    {"TOOLBAR_GENERAL", QT_TRANSLATE_NOOP("MDPrefsController", "General"), MDIcons::PaneGeneral},
    {"TOOLBAR_APPLEID", QT_TRANSLATE_NOOP("MDPrefsController", "Accounts"), MDIcons::PaneAccounts},
    {"TOOLBAR_REPORTS", QT_TRANSLATE_NOOP("MDPrefsController", "Reports"), MDIcons::PaneReports},
    {"TOOLBAR_TOPS", QT_TRANSLATE_NOOP("MDPrefsController", "Ranks"), MDIcons::PaneRanks},
    {"TOOLBAR_APPS", QT_TRANSLATE_NOOP("MDPrefsController", "Reviews"), MDIcons::PaneReviews},
    {"TOOLBAR_UPDATE", QT_TRANSLATE_NOOP("MDPrefsController", "Update"), MDIcons::PaneUpdate},
};

// kGeneral is the fallback pane for unknown identifiers. These strings must equal the identifiers
// in kPanes.
const QString kGeneral = QStringLiteral("TOOLBAR_GENERAL");
const QString kAccounts = QStringLiteral("TOOLBAR_APPLEID");
const QString kSelectedPrefView = QStringLiteral("SelectedPrefView");

// kSyncFolder must match the copy of the same key in the panes' source file.
const QString kDownloadPath = QStringLiteral("Download Path");
const QString kSyncFolder = QStringLiteral("Sync Folder");

} // namespace

// Builds a fresh list on each call by walking kPanes, so the order is the toolbar's.
QStringList MDPrefsController::paneIdentifiers()
{
    QStringList identifiers;
    for (const PaneItem &item : kPanes)
        identifiers.append(QString::fromLatin1(item.identifier));
    return identifiers;
}

// Searches kPanes one entry at a time. An unknown identifier gives an empty string, which would
// leave the window title as "Preferences — ".
QString MDPrefsController::labelForIdentifier(const QString &identifier)
{
    for (const PaneItem &item : kPanes) {
        if (identifier == QLatin1String(item.identifier))
            return tr(item.label);
    }
    return QString();
}

MDPrefsController::MDPrefsController(const MDReferenceData &references, QObject *parent)
    : QObject(parent)
    , m_references(references)
{
    // Installed, the two programs sit side by side; in the build tree the tool has its own folder.
    const QDir here(QCoreApplication::applicationDirPath());
    // The candidates are tried in order: beside the executable, the build tree's cli folder, then
    // a PATH lookup. findExecutable returns an empty string when it finds nothing, hence the
    // isEmpty test. The first executable candidate wins.
    for (const QString &candidate : {here.filePath(QStringLiteral("mardel-cli")),
                                     here.filePath(QStringLiteral("../cli/mardel-cli")),
                                     QStandardPaths::findExecutable(QStringLiteral("mardel-cli"))}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isExecutable()) {
            m_scheduleCliPath = QDir::cleanPath(candidate);
            break;
        }
    }
    // With no executable candidate, the path beside the program is kept anyway, so MDSchedule is
    // always given a path rather than an empty string.
    if (m_scheduleCliPath.isEmpty())
        m_scheduleCliPath = here.filePath(QStringLiteral("mardel-cli"));
    // Defaults must be registered before buildWindow, because its showSettings and choosePane read
    // settings.
    SettingsDefaults::registerDefaults();
    buildWindow();
}

MDPrefsController::~MDPrefsController() = default;

// Maps anything not in kPanes, including an empty string, to the General pane.
QString MDPrefsController::validIdentifier(const QString &identifier)
{
    return paneIdentifiers().contains(identifier) ? identifier : kGeneral;
}

void MDPrefsController::buildWindow()
{
    // The controller owns the window through a unique_ptr. The toolbar, group, stack and stacked
    // panes are Qt children of the window and are destroyed with it.
    m_window = std::make_unique<PrefsWindow>();
    m_window->setWindowIcon(MDIcons::applicationIcon());

    m_toolbar = new QToolBar(m_window.get());
    m_toolbar->setObjectName(QStringLiteral("Preferences Toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    m_window->addToolBar(Qt::TopToolBarArea, m_toolbar);
    m_window->setUnifiedTitleAndToolBarOnMac(true);

    // The group is exclusive, so checking one pane's action unchecks the others. showPane relies
    // on this when it checks only the new item.
    m_group = new QActionGroup(m_window.get());
    m_group->setExclusive(true);
    m_stack = new QStackedWidget(m_window.get());
    m_window->setCentralWidget(m_stack);

    // The sub-controllers are created and set up before any pane is built, because the pane
    // builders embed their views.
    m_accounts = new MDAccountsController(this);
    m_accounts->setUp();
    m_apps = new MDAppsController(m_references, this);
    m_apps->setUp();
    m_tops = new MDTopsController(m_references, this);
    m_tops->setUp();
    m_stores = new MDStoresController(m_references, this);
    m_stores->setUp();

    // Keyed by identifier, so the loop below adds panes to the stack in kPanes order whatever
    // order they were built in.
    QHash<QString, QWidget *> panes;
    panes.insert(kGeneral, buildGeneralPane());
    panes.insert(kAccounts, m_accounts->view());
    panes.insert(QStringLiteral("TOOLBAR_REPORTS"), buildReportsPane());
    panes.insert(QStringLiteral("TOOLBAR_TOPS"), buildRanksPane());
    panes.insert(QStringLiteral("TOOLBAR_APPS"), buildReviewsPane());
    panes.insert(QStringLiteral("TOOLBAR_UPDATE"), buildUpdatePane());
    int number = 0;

    for (const PaneItem &item : kPanes) {
        const QString identifier = QString::fromLatin1(item.identifier);
        QAction *action = m_toolbar->addAction(MDIcons::icon(item.icon), tr(item.label));
        action->setObjectName(identifier);
        action->setCheckable(true);
        m_group->addAction(action);
        m_items.insert(identifier, action);
        // Ctrl+1 to Ctrl+6 choose the panes from the keyboard.
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + number++)));
        // For example, the third entry's tooltip reads "Reports (Ctrl+3)" in native shortcut text.
        action->setToolTip(QStringLiteral("%1 (%2)").arg(tr(item.label), action->shortcut().toString(QKeySequence::NativeText)));
        // The identifier is captured by value, so each lambda stays tied to its own pane.
        // triggered leads to choosePane, so a click is also remembered.
        connect(action, &QAction::triggered, this, [this, identifier] { choosePane(identifier); });
        // Tab focus only, so clicking a toolbar button does not take focus away from the pane's
        // controls.
        if (QWidget *button = m_toolbar->widgetForAction(action))
            button->setFocusPolicy(Qt::TabFocus);

        // Each identifier in kPanes has an entry in the hash above, so the stack never receives a
        // null pane here.
        QWidget *pane = panes.value(identifier);
        m_panes.insert(identifier, pane);
        m_stack->addWidget(pane);
    }

    // Controls are filled from settings only after all panes exist, because showSettings
    // dereferences the widgets the pane builders create.
    showSettings();
    // On first run, or when no frame was saved, the window gets a default size and is centred on
    // the primary screen.
    if (!m_window->restoreFrame()) {
        m_window->resize(600, 420);
        centerWindow();
    }
    MDWindowGeometry::fitToScreens(m_window.get());
    // With no argument, shows the pane remembered in SelectedPrefView, or General when the
    // remembered value is unknown.
    choosePane();
}

void MDPrefsController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void MDPrefsController::showOver(QWidget *mainWindow)
{
    // Kept above the main window, and no reason to stay running once the main window closes.
    m_window->winId();
    // winId() on the line above forces the native window to exist, so windowHandle() is non-null
    // even before the first show. The transient parent is what keeps this window above the main
    // one.
    if (mainWindow && m_window->windowHandle() && mainWindow->windowHandle())
        m_window->windowHandle()->setTransientParent(mainWindow->windowHandle());
    showWindow();
    // Refreshed after showing, so every control reflects settings that changed since the window
    // was last opened.
    refresh();
    // Centred last, once the window is shown.
    centerWindow(mainWindow);
}

void MDPrefsController::refresh()
{
    // Order of work: status lines first, then the currency under a blocker, then each
    // sub-controller re-reads its list, and last the timer state, which is a synchronous query.
    refreshStatusLines();
    const int currency = Settings::intValue(QStringLiteral("Currency"));
    {
        const QSignalBlocker blocker(m_currency);
        // A stored value out of range shows no currency (index -1) rather than a wrong one. For
        // example, 6 with six items gives -1.
        m_currency->setCurrentIndex(currency >= 0 && currency < m_currency->count() ? currency : -1);
    }
    m_dropbox->refresh();
    m_accounts->refresh();
    m_apps->refresh();
    m_tops->refresh();
    m_stores->refresh();
    refreshSchedule();
}

void MDPrefsController::centerWindow(QWidget *over)
{
    // Falls back to the primary screen when no widget is given or the widget has no screen. With
    // no screen at all, the window does not move.
    const QScreen *screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = m_window->frameGeometry();
    // Example: an available area of 1920×1040 at the origin and a 600×420 frame put the top-left
    // at about (660, 310).
    frame.moveCenter(area.center());
    m_window->move(frame.topLeft());
    MDWindowGeometry::fitToScreens(m_window.get());
}

void MDPrefsController::choosePane(const QString &identifier)
{
    // Only an explicit choice is written, and only after validation, so this path never stores an
    // unknown identifier in SelectedPrefView. An empty argument only reads the setting.
    QString chosen = identifier;
    if (chosen.isEmpty())
        chosen = Settings::stringValue(kSelectedPrefView);
    else
        Settings::setValue(kSelectedPrefView, validIdentifier(chosen));
    showPane(validIdentifier(chosen));
}

void MDPrefsController::selectPane(const QString &identifier)
{
    showPane(validIdentifier(identifier));
}

QWidget *MDPrefsController::pane(const QString &identifier) const
{
    return m_panes.value(identifier);
}

// Ignores a null pane or an identifier not in m_panes, and does nothing when that pane is already
// in place.
void MDPrefsController::setPane(const QString &identifier, QWidget *pane)
{
    if (!pane || !m_panes.contains(identifier))
        return;
    QWidget *old = m_panes.value(identifier);
    if (old == pane)
        return;
    const int index = m_stack->indexOf(old);
    // Inserting at the old index before removing the old pane keeps the stack order equal to the
    // toolbar order.
    m_stack->insertWidget(index, pane);
    m_stack->removeWidget(old);
    m_panes.insert(identifier, pane);
    // The old pane is detached from the window. The accounts view is only detached, never deleted;
    // any other replaced pane is deleted later, after pending events.
    old->setParent(nullptr);
    if (old != m_accounts->view())
        old->deleteLater();
    // Clearing m_selected gets past showPane's early return, so the new pane is shown and the
    // window is resized to it.
    if (m_selected == identifier) {
        m_selected.clear();
        showPane(identifier);
    }
}

void MDPrefsController::showPane(const QString &identifier)
{
    // The action is checked even when its pane is already shown, so a call from code rather than a
    // click still keeps the toolbar in step.
    if (QAction *item = m_items.value(identifier))
        item->setChecked(true);
    // Repeated calls for the pane already shown stop here and leave the window size alone.
    if (m_selected == identifier)
        return;
    m_selected = identifier;
    QWidget *pane = m_panes.value(identifier);

    // Only the shown pane counts for the window's size, so each pane gets the room it needs.
    for (QWidget *other : std::as_const(m_panes))
        other->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_stack->setCurrentWidget(pane);
    pane->adjustSize();

    // The top edge stays where it is; only the height follows the pane.
    const QSize needed = pane->sizeHint().expandedTo(pane->minimumSizeHint());
    const int height = m_toolbar->sizeHint().height() + needed.height();
    m_window->resize(qMax(m_window->width(), needed.width()), height);
    // A tall pane on a small screen scrolls or squeezes rather than leaving the screen.
    MDWindowGeometry::fitToScreens(m_window.get());
    m_window->setWindowTitle(tr("Preferences — %1").arg(labelForIdentifier(identifier)));
}

void MDPrefsController::changeStoreService(int item)
{
    // Any item other than 1 means Current, matching the item order set up in the reviews pane.
    MDStoreService::setCurrent(item == 1 ? MDStoreService::Kind::Legacy : MDStoreService::Kind::Current);
    // Where each application's reviews come from follows the service.
    m_apps->refresh();
}

void MDPrefsController::showSettings()
{
    {
        const QSignalBlocker blocker(m_storeService);
        m_storeService->setCurrentIndex(MDStoreService::current() == MDStoreService::Kind::Legacy ? 1 : 0);
    }
    {
        // toggled also fires when code calls setChecked. Without these blockers, the slots would
        // write the same values back and sync.
        const QSignalBlocker a(m_onStartup);
        const QSignalBlocker b(m_checkOnStartup);
        m_onStartup->setChecked(Settings::boolValue(QStringLiteral("Download On Startup")));
        m_checkOnStartup->setChecked(Settings::boolValue(QStringLiteral("Check Ranks On Startup")));
    }
    // A value no item shows leaves the choice as it is.
    const int reportItem = itemForReportHours(Settings::intValue(QStringLiteral("Check Reports Every")));
    if (reportItem >= 0)
        m_period->setCurrentIndex(reportItem);
    const int ranksItem = itemForRanksHours(Settings::intValue(QStringLiteral("Update Ranks Every")));
    if (ranksItem >= 0)
        m_ranksPeriod->setCurrentIndex(ranksItem);
    showDownloadPath();
    showSyncFolder();
    m_dropbox->refresh();
    // activated fires only when the user picks an item, so this index change writes nothing back.
    const int currency = Settings::intValue(QStringLiteral("Currency"));
    m_currency->setCurrentIndex(currency >= 0 && currency < m_currency->count() ? currency : -1);
    refreshStatusLines();
}

void MDPrefsController::refreshStatusLines()
{
    // The keys of m_status are StatusLine values stored as int; each is cast back to pick that
    // line's text.
    for (auto it = m_status.constBegin(); it != m_status.constEnd(); ++it)
        it.value()->setText(statusText(StatusLine(it.key())));
}

void MDPrefsController::showDownloadPath()
{
    const QString path = Settings::stringValue(kDownloadPath);
    const QFileInfo info(path);
    // One icon provider for the whole process, created on first use.
    static QFileIconProvider provider;
    m_folder->setItemIcon(0, info.isDir() ? provider.icon(info) : provider.icon(QFileIconProvider::Folder));
    // fileName is empty for a root path or an empty setting, so the whole native path is shown
    // instead. The tooltip always carries the full path.
    m_folder->setItemText(0, info.fileName().isEmpty() ? QDir::toNativeSeparators(path) : info.fileName());
    m_folder->setItemData(0, QDir::toNativeSeparators(path), Qt::ToolTipRole);
    // Item 0 is selected again so the combo shows the folder, not "Other…".
    m_folder->setCurrentIndex(0);
}

void MDPrefsController::showSyncFolder()
{
    const QString path = Settings::stringValue(kSyncFolder);
    m_syncFolder->setText(QDir::toNativeSeparators(path));
    m_syncFolder->setToolTip(path.isEmpty() ? tr("Dropbox") : QDir::toNativeSeparators(path));
    // There is nothing to clear when no folder is set, so "Use Dropbox" is disabled.
    m_syncClear->setEnabled(!path.isEmpty());
}

void MDPrefsController::setOnStartup(bool on)
{
    Settings::setValue(QStringLiteral("Download On Startup"), on);
    Settings::sync();
}

void MDPrefsController::setCheckOnStartup(bool on)
{
    Settings::setValue(QStringLiteral("Check Ranks On Startup"), on);
    Settings::sync();
}

void MDPrefsController::changePeriod(int item)
{
    // The separator item and out-of-range items give -1 and store nothing. For example, item 3 of
    // the reports choice stores 2 hours.
    const int hours = reportHoursForItem(item);
    if (hours < 0)
        return;
    Settings::setValue(QStringLiteral("Check Reports Every"), hours);
    Settings::sync();
}

void MDPrefsController::changeRanksPeriod(int item)
{
    // For example, item 2 of the ranks choice stores 6 hours and item 4 stores 24.
    const int hours = ranksHoursForItem(item);
    if (hours < 0)
        return;
    Settings::setValue(QStringLiteral("Update Ranks Every"), hours);
    Settings::sync();
}

void MDPrefsController::changePath(int item)
{
    // Only "Other…" opens the chooser; choosing item 0 keeps the current path.
    if (item != 2)
        return;
    // Until a folder is chosen the choice shows the current one.
    m_folder->setCurrentIndex(0);
    // The dialog is window-modal and deletes itself on close. A cancelled dialog emits no
    // fileSelected, so the setting stays as it was.
    auto *dialog = new QFileDialog(m_window.get());
    dialog->setObjectName(QStringLiteral("downloadFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setLabelText(QFileDialog::Accept, tr("Choose"));
    dialog->setDirectory(Settings::stringValue(kDownloadPath));
    connect(dialog, &QFileDialog::fileSelected, this, &MDPrefsController::setDownloadPath);
    dialog->open();
}

void MDPrefsController::setDownloadPath(const QString &path)
{
    if (path.isEmpty())
        return;
    // cleanPath normalises the path before it is stored; for example, "/data/reports/" becomes
    // "/data/reports".
    Settings::setValue(kDownloadPath, QDir::cleanPath(path));
    Settings::sync();
    showDownloadPath();
}

void MDPrefsController::changeCurrency(int item)
{
    // Rejects -1 and anything past the six currencies, so no signal is emitted for them.
    if (item < 0 || item >= currencies().size())
        return;
    Settings::setValue(QStringLiteral("Currency"), item);
    Settings::sync();
    emit currencyChanged();
}

void MDPrefsController::setSyncFolder(const QString &path)
{
    // An empty path removes the key rather than storing an empty string; an unset folder is what
    // the field's "Dropbox" placeholder stands for.
    if (path.isEmpty())
        Settings::remove(kSyncFolder);
    else
        Settings::setValue(kSyncFolder, QDir::cleanPath(path));
    Settings::sync();
    showSyncFolder();
}

void MDPrefsController::refreshSchedule()
{
    // The schedule is queried synchronously. The busy cursor covers the wait and is restored
    // before any widget changes.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const MDSchedule schedule(m_scheduleCliPath);
    const MDSchedule::State state = schedule.state();
    QApplication::restoreOverrideCursor();

    const QSignalBlocker blocker(m_schedule);
    // When the timer is unavailable, the switch is disabled and the note says why. Otherwise the
    // switch is checked exactly when the state is Enabled.
    m_schedule->setEnabled(state != MDSchedule::State::Unavailable);
    m_schedule->setChecked(state == MDSchedule::State::Enabled);
    if (state == MDSchedule::State::Unavailable)
        m_scheduleNote->setText(MDSchedule::unavailableMessage());
    else
        m_scheduleNote->setText(tr("A timer of your desktop session runs the downloads that are due by the "
                                   "periods above, also when this window is closed."));
}

void MDPrefsController::setScheduleEnabled(bool on)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const MDSchedule schedule(m_scheduleCliPath);
    // The result is kept, but the switch is first redrawn from the freshly queried state.
    const MDSchedule::Result result = on ? schedule.enable() : schedule.disable();
    QApplication::restoreOverrideCursor();
    // The refresh must come before the error handling: it rewrites the note, so the failure text
    // has to be set after it to stay visible.
    refreshSchedule();
    if (!result.ok) {
        // A failure with no message gets a generic one. The same text goes to the pane's note and
        // to the scheduleFailed signal.
        const QString message = result.message.isEmpty() ? tr("The download timer could not be changed.")
                                                         : result.message;
        m_scheduleNote->setText(MDStatusText::shown(message));
        emit scheduleFailed(message);
    }
}
