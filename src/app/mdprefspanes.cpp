/*
 * Builds the five panes the controller makes itself and holds the tables behind their choices. The
 * period tables map combo item positions to hours and back, kStatusItems maps each StatusLine to a
 * setting and its two texts, and currencies gives the positions that the Currency setting stores.
 * Each builder creates its widgets, stores pointers in the controller's members and connects their
 * signals to the controller's setters. The Ranks and Reviews panes embed the views of
 * sub-controllers, which must already exist. Each status label registers in m_status so the
 * controller can rewrite it later.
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

// The panes of the preferences window, built once with the window, and the choices they offer.

namespace {

// Must equal the key of the same name in the controller's source, since both files read and write
// the sync folder setting.
const QString kSyncFolder = QStringLiteral("Sync Folder");

// The period choices: item 1 is a separator and maps to nothing.
const int kReportHours[] = {0, -1, 1, 2, 6};
// Both tables follow the combo items built below: item 0 "Never" is 0 hours, item 1 (the
// separator) is -1, and items 2 to 4 are the periods. For reports those periods are 1, 2 and 6
// hours.
const int kRanksHours[] = {0, -1, 6, 12, 24};

// Describes one status line. isDate chooses between a date setting, shown with the date as %1 and
// the time as %2, and a text setting, shown as %1.
struct StatusItem
{
    const char *dateSetting; // or the text setting for a status line
    bool isDate;
    const char *present;
    const char *absent;
};

// Indexed by int(StatusLine), so the entries must stay in the enum's order: report check, report
// status, rank update, rank status, review update, review status.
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

// Gives every pane's top-level layout the same margins and spacing. The layout's constructor
// installs it on the pane.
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
    // Plain text, so a translated note is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

int MDPrefsController::reportHoursForItem(int item)
{
    // Bounds-checked lookup: item 1 gives -1 from the table, and any out-of-range item also gives
    // -1.
    return item >= 0 && item < int(std::size(kReportHours)) ? kReportHours[item] : -1;
}

int MDPrefsController::ranksHoursForItem(int item)
{
    return item >= 0 && item < int(std::size(kRanksHours)) ? kRanksHours[item] : -1;
}

int MDPrefsController::itemForReportHours(int hours)
{
    // The hours >= 0 test keeps -1 from matching the separator. For example, 0 gives item 0, 2
    // gives item 3, and 5 gives -1.
    for (int item = 0; item < int(std::size(kReportHours)); ++item) {
        if (kReportHours[item] == hours && hours >= 0)
            return item;
    }
    return -1;
}

int MDPrefsController::itemForRanksHours(int hours)
{
    // For example, 12 gives item 3, 24 gives item 4, and 8 matches no item.
    for (int item = 0; item < int(std::size(kRanksHours)); ++item) {
        if (kRanksHours[item] == hours && hours >= 0)
            return item;
    }
    return -1;
}

QStringList MDPrefsController::currencies()
{
    // Reordering this list would change what stored Currency positions mean.
    return {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
            QStringLiteral("JPY"), QStringLiteral("AUD"), QStringLiteral("CAD")};
}

QString MDPrefsController::statusText(StatusLine line, const QDateTime &now)
{
    // The line is used as an index without a check, so it must be a StatusLine value.
    const StatusItem &item = kStatusItems[int(line)];
    // For text lines, this same field names the text setting.
    const QVariant value = Settings::value(QString::fromLatin1(item.dateSetting));
    if (item.isDate) {
        const QDateTime date = value.toDateTime();
        // An unset or unparsable date reads as invalid and shows the "Never" text.
        if (!date.isValid())
            return tr(item.absent);
        // Years are compared in local time. A date in the current year gets the short form, one
        // from another year the medium form; the time fills %2 in both cases.
        const QString label = date.toLocalTime().date().year() == now.toLocalTime().date().year()
                                  ? MDUtilities::localizedShortDateWithFullMonth(date)
                                  : MDUtilities::localizedMediumDateWithFullMonth(date);
        return tr(item.present).arg(label, MDDate::timeRepresentation(date));
    }
    const QString text = value.toString();
    // A missing setting and an empty text both give the "Unknown" text.
    if (!value.isValid() || text.isEmpty())
        return tr(item.absent);
    // Stored in English, as mardel-cli reads them too.
    return tr(item.present).arg(MDStatusText::shown(text));
}

QLabel *MDPrefsController::makeStatusLabel(StatusLine line, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The object names run from status0 to status5, following the enum values.
    label->setObjectName(QStringLiteral("status%1").arg(int(line)));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    // Registered here so refreshStatusLines can rewrite every label. Each line is made once, by
    // the pane that shows it.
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

    // activated fires only on a user choice, so showSettings can set the index without writing the
    // setting.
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
    // Item 0 stays empty until showDownloadPath fills in the folder. The separator at 1 and
    // "Other…" at 2 are the positions changePath expects.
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
    // The dialog opens at the chosen folder, or at the home folder when none is set. Cancelling
    // leaves the setting untouched.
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
    // Passes an empty path, which setSyncFolder turns into removing the setting.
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
    // Disabled so the note is drawn in the greyed style.
    syncNote->setEnabled(false);
    layout->addWidget(syncNote);
    // The controller's refresh and showSettings call this box's refresh, so the box must exist
    // before they run.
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
    // Connected through toggled, which also fires on changes made by code; showSettings blocks it
    // while loading.
    connect(m_onStartup, &QCheckBox::toggled, this, &MDPrefsController::setOnStartup);
    layout->addWidget(m_onStartup);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_period = new QComboBox(pane);
    m_period->setObjectName(QStringLiteral("reportPeriod"));
    // These items line up with kReportHours: Never at 0, the separator at 1, then 1, 2 and 6
    // hours.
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
    // clicked, unlike toggled, fires only on user clicks, so refreshSchedule's setChecked never
    // starts an enable or disable.
    connect(m_schedule, &QCheckBox::clicked, this, &MDPrefsController::setScheduleEnabled);
    layout->addWidget(m_schedule);
    // Empty until refreshSchedule sets it to the timer note or the unavailable message.
    m_scheduleNote = noteLabel(QString(), pane);
    m_scheduleNote->setObjectName(QStringLiteral("scheduleNote"));
    m_scheduleNote->setContentsMargins(22, 0, 0, 0);
    layout->addWidget(m_scheduleNote);

    auto *status = new QGroupBox(tr("Last download"), pane);
    auto *statusLayout = new QVBoxLayout(status);
    // The status labels take the group box as parent; their text comes from refreshStatusLines.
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
    // m_tops and m_stores must already be set up; buildWindow creates them before building the
    // panes.
    chartsLabel->setBuddy(m_tops->view());
    chartsColumn->addWidget(chartsLabel);
    chartsColumn->addWidget(m_tops->view(), 1);
    auto *storesColumn = new QVBoxLayout;
    auto *storesLabel = new QLabel(tr("In the s&torefronts:"), pane);
    storesLabel->setBuddy(m_stores->view());
    storesColumn->addWidget(storesLabel);
    storesColumn->addWidget(m_stores->view(), 1);
    // A stretch of 3 to 2 gives the charts table three fifths of the width and the storefronts two
    // fifths.
    tables->addLayout(chartsColumn, 3);
    tables->addLayout(storesColumn, 2);
    // Stretch 1 lets the tables take the spare height, which is why this pane has no trailing
    // stretch.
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
    // Position 1 is the one changeStoreService and showSettings treat as Legacy.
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
    // The apps view is embedded here, so m_apps must exist before this runs.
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
    // The version comes from Config and is shown bold and selectable, so it can be copied.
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
