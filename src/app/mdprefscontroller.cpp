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
#include "storage/mdutilites.h"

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

namespace {

struct PaneItem
{
    const char *identifier;
    const char *label;
    MDIcons::Kind icon;
};

const PaneItem kPanes[] = {
    {"TOOLBAR_GENERAL", QT_TRANSLATE_NOOP("MDPrefsController", "General"), MDIcons::PaneGeneral},
    {"TOOLBAR_APPLEID", QT_TRANSLATE_NOOP("MDPrefsController", "Accounts"), MDIcons::PaneAccounts},
    {"TOOLBAR_REPORTS", QT_TRANSLATE_NOOP("MDPrefsController", "Reports"), MDIcons::PaneReports},
    {"TOOLBAR_TOPS", QT_TRANSLATE_NOOP("MDPrefsController", "Ranks"), MDIcons::PaneRanks},
    {"TOOLBAR_APPS", QT_TRANSLATE_NOOP("MDPrefsController", "Reviews"), MDIcons::PaneReviews},
    {"TOOLBAR_UPDATE", QT_TRANSLATE_NOOP("MDPrefsController", "Update"), MDIcons::PaneUpdate},
};

const QString kGeneral = QStringLiteral("TOOLBAR_GENERAL");
const QString kAccounts = QStringLiteral("TOOLBAR_APPLEID");
const QString kSelectedPrefView = QStringLiteral("SelectedPrefView");

const QString kDownloadPath = QStringLiteral("Download Path");
const QString kSyncFolder = QStringLiteral("Sync Folder");

// The period choices: item 1 is a separator and maps to nothing.
const int kReportHours[] = {0, -1, 1, 2, 6};
const int kRanksHours[] = {0, -1, 6, 12, 24};

struct StatusItem
{
    const char *dateSetting; // or the text setting for a status line
    bool isDate;
    const char *present;
    const char *absent;
};

const StatusItem kStatusItems[] = {
    {"Last Reports Check", true, QT_TRANSLATE_NOOP("MDPrefsController", "Last check: %1 at %2"),
     QT_TRANSLATE_NOOP("MDPrefsController", "Last check: Never")},
    {"Last Reports Check Status", false, QT_TRANSLATE_NOOP("MDPrefsController", "Last check status: %1"),
     QT_TRANSLATE_NOOP("MDPrefsController", "Last check status: Unknown")},
    {"Last Ranks Update", true, QT_TRANSLATE_NOOP("MDPrefsController", "Last update: %1 at %2"),
     QT_TRANSLATE_NOOP("MDPrefsController", "Last update: Never")},
    {"Last Ranks Update Status", false, QT_TRANSLATE_NOOP("MDPrefsController", "Last update status: %1"),
     QT_TRANSLATE_NOOP("MDPrefsController", "Last update status: Unknown")},
    {"Last Reviews Update", true, QT_TRANSLATE_NOOP("MDPrefsController", "Last update: %1 at %2"),
     QT_TRANSLATE_NOOP("MDPrefsController", "Last reviews update: Never")},
    {"Last Reviews Update Status", false, QT_TRANSLATE_NOOP("MDPrefsController", "Last update status: %1"),
     QT_TRANSLATE_NOOP("MDPrefsController", "Last update status: Unknown")},
};

QVBoxLayout *paneLayout(QWidget *pane)
{
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    return layout;
}

QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QStringList MDPrefsController::toolbarAllowedItemIdentifiers()
{
    QStringList identifiers;
    for (const PaneItem &item : kPanes)
        identifiers.append(QString::fromLatin1(item.identifier));
    return identifiers;
}

QString MDPrefsController::labelForIdentifier(const QString &identifier)
{
    for (const PaneItem &item : kPanes) {
        if (identifier == QLatin1String(item.identifier))
            return tr(item.label);
    }
    return QString();
}

int MDPrefsController::reportHoursForItem(int item)
{
    return item >= 0 && item < int(std::size(kReportHours)) ? kReportHours[item] : -1;
}

int MDPrefsController::ranksHoursForItem(int item)
{
    return item >= 0 && item < int(std::size(kRanksHours)) ? kRanksHours[item] : -1;
}

int MDPrefsController::itemForReportHours(int hours)
{
    for (int item = 0; item < int(std::size(kReportHours)); ++item) {
        if (kReportHours[item] == hours && hours >= 0)
            return item;
    }
    return -1;
}

int MDPrefsController::itemForRanksHours(int hours)
{
    for (int item = 0; item < int(std::size(kRanksHours)); ++item) {
        if (kRanksHours[item] == hours && hours >= 0)
            return item;
    }
    return -1;
}

QStringList MDPrefsController::currencies()
{
    return {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
            QStringLiteral("JPY"), QStringLiteral("AUD"), QStringLiteral("CAD")};
}

QString MDPrefsController::statusText(StatusLine line, const QDateTime &now)
{
    const StatusItem &item = kStatusItems[int(line)];
    const QVariant value = Settings::value(QString::fromLatin1(item.dateSetting));
    if (item.isDate) {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return tr(item.absent);
        const QString label = date.toLocalTime().date().year() == now.toLocalTime().date().year()
                                  ? MDUtilites::localizedShortDateWithFullMonth(date)
                                  : MDUtilites::localizedMediumDateWithFullMonth(date);
        return tr(item.present).arg(label, MDDate::timeRepresentation(date));
    }
    const QString text = value.toString();
    if (!value.isValid() || text.isEmpty())
        return tr(item.absent);
    // Stored in English, as mardel-cli reads them too.
    return tr(item.present).arg(MDStatusText::shown(text));
}

MDPrefsController::MDPrefsController(QObject *parent)
    : QObject(parent)
{
    // Installed, the two programs sit side by side; in the build tree the tool has its own folder.
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {here.filePath(QStringLiteral("mardel-cli")),
                                     here.filePath(QStringLiteral("../cli/mardel-cli")),
                                     QStandardPaths::findExecutable(QStringLiteral("mardel-cli"))}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isExecutable()) {
            m_scheduleCliPath = QDir::cleanPath(candidate);
            break;
        }
    }
    if (m_scheduleCliPath.isEmpty())
        m_scheduleCliPath = here.filePath(QStringLiteral("mardel-cli"));
    SettingsDefaults::registerDefaults();
    buildWindow();
}

MDPrefsController::~MDPrefsController() = default;

QString MDPrefsController::validIdentifier(const QString &identifier)
{
    return toolbarAllowedItemIdentifiers().contains(identifier) ? identifier : kGeneral;
}

void MDPrefsController::buildWindow()
{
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

    m_group = new QActionGroup(m_window.get());
    m_group->setExclusive(true);
    m_stack = new QStackedWidget(m_window.get());
    m_window->setCentralWidget(m_stack);

    m_accounts = new MDAccountsController(this);
    m_accounts->initialization();
    m_apps = new MDAppsController(this);
    m_apps->initialization();
    m_tops = new MDTopsController(this);
    m_tops->initialization();
    m_stores = new MDStoresController(this);
    m_stores->initialization();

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
        action->setToolTip(QStringLiteral("%1 (%2)").arg(tr(item.label), action->shortcut().toString(QKeySequence::NativeText)));
        connect(action, &QAction::triggered, this, [this, identifier] { setPrefView(identifier); });
        if (QWidget *button = m_toolbar->widgetForAction(action))
            button->setFocusPolicy(Qt::TabFocus);

        QWidget *pane = panes.value(identifier);
        m_panes.insert(identifier, pane);
        m_stack->addWidget(pane);
    }

    showSettings();
    if (!m_window->restoreFrame()) {
        m_window->resize(600, 420);
        centerWindow();
    }
    MDWindowGeometry::fitToScreens(m_window.get());
    setPrefView();
}

void MDPrefsController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void MDPrefsController::refresh()
{
    refreshStatusLines();
    const int currency = Settings::intValue(QStringLiteral("Currency"));
    {
        const QSignalBlocker blocker(m_currency);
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
    const QScreen *screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = m_window->frameGeometry();
    frame.moveCenter(area.center());
    m_window->move(frame.topLeft());
    MDWindowGeometry::fitToScreens(m_window.get());
}

void MDPrefsController::setPrefView(const QString &identifier)
{
    QString chosen = identifier;
    if (chosen.isEmpty())
        chosen = Settings::stringValue(kSelectedPrefView);
    else
        Settings::setValue(kSelectedPrefView, validIdentifier(chosen));
    showPane(validIdentifier(chosen));
}

void MDPrefsController::selectTabWithIndetifier(const QString &identifier)
{
    showPane(validIdentifier(identifier));
}

QWidget *MDPrefsController::pane(const QString &identifier) const
{
    return m_panes.value(identifier);
}

void MDPrefsController::setPane(const QString &identifier, QWidget *pane)
{
    if (!pane || !m_panes.contains(identifier))
        return;
    QWidget *old = m_panes.value(identifier);
    if (old == pane)
        return;
    const int index = m_stack->indexOf(old);
    m_stack->insertWidget(index, pane);
    m_stack->removeWidget(old);
    m_panes.insert(identifier, pane);
    old->setParent(nullptr);
    if (old != m_accounts->view())
        old->deleteLater();
    if (m_selected == identifier) {
        m_selected.clear();
        showPane(identifier);
    }
}

void MDPrefsController::showPane(const QString &identifier)
{
    if (QAction *item = m_items.value(identifier))
        item->setChecked(true);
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

QLabel *MDPrefsController::makeStatusLabel(StatusLine line, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("status%1").arg(int(line)));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    m_status.insert(int(line), label);
    return label;
}

QWidget *MDPrefsController::buildGeneralPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("generalPane"));
    QVBoxLayout *layout = paneLayout(pane);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    m_currency = new QComboBox(pane);
    m_currency->setObjectName(QStringLiteral("currencyChoice"));
    m_currency->addItems(currencies());
    connect(m_currency, &QComboBox::activated, this, &MDPrefsController::changeCurrency);
    auto *currencyLabel = new QLabel(tr("Display &currency:"), pane);
    currencyLabel->setBuddy(m_currency);
    form->addRow(currencyLabel, m_currency);

    m_folder = new QComboBox(pane);
    m_folder->setObjectName(QStringLiteral("folderChoice"));
    m_folder->setIconSize(QSize(16, 16));
    m_folder->addItem(QString());
    m_folder->insertSeparator(1);
    m_folder->addItem(tr("Other…"));
    m_folder->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_folder->setMinimumContentsLength(24);
    connect(m_folder, &QComboBox::activated, this, &MDPrefsController::changePath);
    auto *folderLabel = new QLabel(tr("Save &reports in:"), pane);
    folderLabel->setBuddy(m_folder);
    form->addRow(folderLabel, m_folder);

    auto *syncRow = new QHBoxLayout;
    m_syncFolder = new QLineEdit(pane);
    m_syncFolder->setObjectName(QStringLiteral("syncFolderField"));
    m_syncFolder->setReadOnly(true);
    m_syncFolder->setPlaceholderText(tr("Dropbox"));
    auto *syncChoose = new QPushButton(tr("C&hoose…"), pane);
    syncChoose->setObjectName(QStringLiteral("syncFolderChooseButton"));
    connect(syncChoose, &QPushButton::clicked, this, [this] {
        auto *dialog = new QFileDialog(m_window.get(), tr("Choose the Sync Folder"));
        dialog->setObjectName(QStringLiteral("syncFolderDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setWindowModality(Qt::WindowModal);
        const QString current = Settings::stringValue(kSyncFolder);
        dialog->setDirectory(current.isEmpty() ? QDir::homePath() : current);
        connect(dialog, &QFileDialog::fileSelected, this, &MDPrefsController::setSyncFolder);
        dialog->open();
    });
    m_syncClear = new QPushButton(tr("Use &Dropbox"), pane);
    m_syncClear->setObjectName(QStringLiteral("syncFolderClearButton"));
    m_syncClear->setToolTip(tr("Forget the folder and sync through Dropbox"));
    connect(m_syncClear, &QPushButton::clicked, this, [this] { setSyncFolder(QString()); });
    syncRow->addWidget(m_syncFolder, 1);
    syncRow->addWidget(syncChoose);
    syncRow->addWidget(m_syncClear);
    auto *syncLabel = new QLabel(tr("&Sync folder:"), pane);
    syncLabel->setBuddy(m_syncFolder);
    form->addRow(syncLabel, syncRow);
    layout->addLayout(form);

    auto *syncNote = noteLabel(tr("The database is kept in step between your machines through this folder "
                                  "(for example one that a file-sharing service keeps in step). "
                                  "With no folder chosen, Dropbox is used: link it below."),
                               pane);
    syncNote->setEnabled(false);
    layout->addWidget(syncNote);
    m_dropbox = new MDDropboxLinkBox(pane);
    layout->addWidget(m_dropbox);
    layout->addStretch(1);
    return pane;
}

QWidget *MDPrefsController::buildReportsPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("reportsPane"));
    QVBoxLayout *layout = paneLayout(pane);

    m_onStartup = new QCheckBox(tr("Download reports when Mardel &starts"), pane);
    m_onStartup->setObjectName(QStringLiteral("downloadOnStartup"));
    connect(m_onStartup, &QCheckBox::toggled, this, &MDPrefsController::setOnStartup);
    layout->addWidget(m_onStartup);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_period = new QComboBox(pane);
    m_period->setObjectName(QStringLiteral("reportPeriod"));
    m_period->addItem(tr("Never"));
    m_period->insertSeparator(1);
    m_period->addItems({tr("Every hour"), tr("Every 2 hours"), tr("Every 6 hours")});
    connect(m_period, &QComboBox::activated, this, &MDPrefsController::changePeriod);
    auto *periodLabel = new QLabel(tr("&Check for new reports:"), pane);
    periodLabel->setBuddy(m_period);
    form->addRow(periodLabel, m_period);
    layout->addLayout(form);

    m_schedule = new QCheckBox(tr("Download while Mardel is &closed"), pane);
    m_schedule->setObjectName(QStringLiteral("scheduleSwitch"));
    connect(m_schedule, &QCheckBox::clicked, this, &MDPrefsController::setScheduleEnabled);
    layout->addWidget(m_schedule);
    m_scheduleNote = noteLabel(QString(), pane);
    m_scheduleNote->setObjectName(QStringLiteral("scheduleNote"));
    m_scheduleNote->setContentsMargins(22, 0, 0, 0);
    layout->addWidget(m_scheduleNote);

    auto *status = new QGroupBox(tr("Last download"), pane);
    auto *statusLayout = new QVBoxLayout(status);
    statusLayout->addWidget(makeStatusLabel(StatusLine::ReportCheck, status));
    statusLayout->addWidget(makeStatusLabel(StatusLine::ReportStatus, status));
    layout->addWidget(status);
    layout->addStretch(1);
    return pane;
}

QWidget *MDPrefsController::buildRanksPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("ranksPane"));
    QVBoxLayout *layout = paneLayout(pane);

    m_checkOnStartup = new QCheckBox(tr("Update ranks when Mardel &starts"), pane);
    m_checkOnStartup->setObjectName(QStringLiteral("checkRanksOnStartup"));
    connect(m_checkOnStartup, &QCheckBox::toggled, this, &MDPrefsController::setCheckOnStartup);
    layout->addWidget(m_checkOnStartup);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_ranksPeriod = new QComboBox(pane);
    m_ranksPeriod->setObjectName(QStringLiteral("ranksPeriod"));
    m_ranksPeriod->addItem(tr("Never"));
    m_ranksPeriod->insertSeparator(1);
    m_ranksPeriod->addItems({tr("Every 6 hours"), tr("Every 12 hours"), tr("Every 24 hours")});
    connect(m_ranksPeriod, &QComboBox::activated, this, &MDPrefsController::changeRanksPeriod);
    auto *periodLabel = new QLabel(tr("&Update ranks:"), pane);
    periodLabel->setBuddy(m_ranksPeriod);
    form->addRow(periodLabel, m_ranksPeriod);
    layout->addLayout(form);

    auto *tables = new QHBoxLayout;
    auto *chartsColumn = new QVBoxLayout;
    auto *chartsLabel = new QLabel(tr("C&harts to search:"), pane);
    chartsLabel->setBuddy(m_tops->view());
    chartsColumn->addWidget(chartsLabel);
    chartsColumn->addWidget(m_tops->view(), 1);
    auto *storesColumn = new QVBoxLayout;
    auto *storesLabel = new QLabel(tr("In the s&torefronts:"), pane);
    storesLabel->setBuddy(m_stores->view());
    storesColumn->addWidget(storesLabel);
    storesColumn->addWidget(m_stores->view(), 1);
    tables->addLayout(chartsColumn, 3);
    tables->addLayout(storesColumn, 2);
    layout->addLayout(tables, 1);

    auto *status = new QGroupBox(tr("Last update"), pane);
    auto *statusLayout = new QVBoxLayout(status);
    statusLayout->addWidget(makeStatusLabel(StatusLine::RankUpdate, status));
    statusLayout->addWidget(makeStatusLabel(StatusLine::RankStatus, status));
    layout->addWidget(status);
    return pane;
}

QWidget *MDPrefsController::buildReviewsPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("reviewsPane"));
    QVBoxLayout *layout = paneLayout(pane);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_storeService = new QComboBox(pane);
    m_storeService->setObjectName(QStringLiteral("storeService"));
    // Item order is the order of MDStoreService::Kind.
    m_storeService->addItem(tr("Current"));
    m_storeService->addItem(tr("Legacy"));
    connect(m_storeService, &QComboBox::activated, this, &MDPrefsController::changeStoreService);
    auto *serviceLabel = new QLabel(tr("Store &service:"), pane);
    serviceLabel->setBuddy(m_storeService);
    form->addRow(serviceLabel, m_storeService);
    layout->addLayout(form);
    layout->addWidget(noteLabel(tr("Current: reviews through the App Store Connect API for the applications of your API key "
                                   "accounts, from the public reviews feed for the others; ratings and ranks from the public "
                                   "lookup and chart services. Legacy: the store's old review and chart pages."),
                                pane));
    auto *label = new QLabel(tr("Download reviews and ratings &of:"), pane);
    label->setBuddy(m_apps->view());
    layout->addWidget(label);
    layout->addWidget(m_apps->view(), 1);
    auto *status = new QGroupBox(tr("Last update"), pane);
    auto *statusLayout = new QVBoxLayout(status);
    statusLayout->addWidget(makeStatusLabel(StatusLine::ReviewUpdate, status));
    statusLayout->addWidget(makeStatusLabel(StatusLine::ReviewStatus, status));
    layout->addWidget(status);
    return pane;
}

QWidget *MDPrefsController::buildUpdatePane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("updatePane"));
    QVBoxLayout *layout = paneLayout(pane);
    auto *version = new QLabel(tr("Mardel %1").arg(Config::applicationVersion()), pane);
    version->setObjectName(QStringLiteral("versionLabel"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(version);
    // No switches for automatic checks here: nothing in Mardel would act on them.
    layout->addWidget(noteLabel(tr("On Linux, Mardel does not update itself: new versions come through your "
                                   "system's package manager, together with your other software."),
                                pane));
    layout->addStretch(1);
    return pane;
}

void MDPrefsController::changeStoreService(int item)
{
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
    const int currency = Settings::intValue(QStringLiteral("Currency"));
    m_currency->setCurrentIndex(currency >= 0 && currency < m_currency->count() ? currency : -1);
    refreshStatusLines();
}

void MDPrefsController::refreshStatusLines()
{
    for (auto it = m_status.constBegin(); it != m_status.constEnd(); ++it)
        it.value()->setText(statusText(StatusLine(it.key())));
}

void MDPrefsController::showDownloadPath()
{
    const QString path = Settings::stringValue(kDownloadPath);
    const QFileInfo info(path);
    static QFileIconProvider provider;
    m_folder->setItemIcon(0, info.isDir() ? provider.icon(info) : provider.icon(QFileIconProvider::Folder));
    m_folder->setItemText(0, info.fileName().isEmpty() ? QDir::toNativeSeparators(path) : info.fileName());
    m_folder->setItemData(0, QDir::toNativeSeparators(path), Qt::ToolTipRole);
    m_folder->setCurrentIndex(0);
}

void MDPrefsController::showSyncFolder()
{
    const QString path = Settings::stringValue(kSyncFolder);
    m_syncFolder->setText(QDir::toNativeSeparators(path));
    m_syncFolder->setToolTip(path.isEmpty() ? tr("Dropbox") : QDir::toNativeSeparators(path));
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
    const int hours = reportHoursForItem(item);
    if (hours < 0)
        return;
    Settings::setValue(QStringLiteral("Check Reports Every"), hours);
    Settings::sync();
}

void MDPrefsController::changeRanksPeriod(int item)
{
    const int hours = ranksHoursForItem(item);
    if (hours < 0)
        return;
    Settings::setValue(QStringLiteral("Update Ranks Every"), hours);
    Settings::sync();
}

void MDPrefsController::changePath(int item)
{
    if (item != 2)
        return;
    // Until a folder is chosen the choice shows the current one.
    m_folder->setCurrentIndex(0);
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
    Settings::setValue(kDownloadPath, QDir::cleanPath(path));
    Settings::sync();
    showDownloadPath();
}

void MDPrefsController::changeCurrency(int item)
{
    if (item < 0 || item >= currencies().size())
        return;
    Settings::setValue(QStringLiteral("Currency"), item);
    Settings::sync();
    emit currencyChanged();
}

void MDPrefsController::setSyncFolder(const QString &path)
{
    if (path.isEmpty())
        Settings::remove(kSyncFolder);
    else
        Settings::setValue(kSyncFolder, QDir::cleanPath(path));
    Settings::sync();
    showSyncFolder();
}

void MDPrefsController::refreshSchedule()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const MDSchedule schedule(m_scheduleCliPath);
    const MDSchedule::State state = schedule.state();
    QApplication::restoreOverrideCursor();

    const QSignalBlocker blocker(m_schedule);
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
    const MDSchedule::Result result = on ? schedule.enable() : schedule.disable();
    QApplication::restoreOverrideCursor();
    refreshSchedule();
    if (!result.ok) {
        const QString message = result.message.isEmpty() ? tr("The download timer could not be changed.")
                                                         : result.message;
        m_scheduleNote->setText(MDStatusText::shown(message));
        emit scheduleFailed(message);
    }
}
