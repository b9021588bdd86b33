// The preferences window: its toolbar of panes, the remembered pane, Escape, the saved frame.
#include "apptestfixture.h"

#include "mdaccountscontroller.h"
#include "mdappscontroller.h"
#include "prefswindow.h"

#include "data/mddatalayer.h"
#include "storage/mdcurrency.h"
#include "platform/config.h"
#include "platform/mdschedule.h"
#include "storage/mdutilities.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using Preferences = AppTest;

// Lets GoogleTest print a QString in a failed expectation as its quoted text instead of a raw byte
// dump; it is found by argument-dependent lookup on the QString argument.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Checks the static pane list, the toolbar's name, that the toolbar is fixed, and that there is
// one action per identifier in the same order with its label and an icon. It also checks that the
// accounts pane is the accounts controller's own view.
TEST_F(Preferences, ToolbarHoldsTheSixPanesInOrder)
{
    MDPrefsController prefs(data.references());
    const QStringList identifiers = {"TOOLBAR_GENERAL", "TOOLBAR_APPLEID", "TOOLBAR_REPORTS",
                                     "TOOLBAR_TOPS", "TOOLBAR_APPS", "TOOLBAR_UPDATE"};
    const QStringList labels = {"General", "Accounts", "Reports", "Ranks", "Reviews", "Update"};
    // paneIdentifiers is static, so the order is fixed before any window exists; other tests index
    // panes by this list.
    EXPECT_EQ(MDPrefsController::paneIdentifiers(), identifiers);
    EXPECT_EQ(prefs.toolbar()->objectName(), QStringLiteral("Preferences Toolbar"));
    EXPECT_FALSE(prefs.toolbar()->isMovable());
    const QList<QAction *> actions = prefs.toolbar()->actions();
    // An ASSERT rather than an EXPECT, so the indexed loop below never reads past either list when
    // the sizes differ.
    ASSERT_EQ(actions.size(), identifiers.size());
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->objectName(), identifiers[i]);
        EXPECT_EQ(actions[i]->text(), labels[i]);
        // Streaming the label makes a failure name the pane whose action lacks an icon.
        EXPECT_FALSE(actions[i]->icon().isNull()) << labels[i].toStdString();
    }
    // The identifier whose label is "Accounts" returns the accounts controller's view itself, not
    // a wrapper around it.
    EXPECT_EQ(prefs.pane(QStringLiteral("TOOLBAR_APPLEID")), prefs.accountsController()->view());
}

// Separates the two ways of showing a pane. choosePane with an identifier stores what it shows,
// and selectPane shows without storing. An unknown identifier falls back to General, and
// choosePane with no argument shows the stored pane, or General when nothing is stored.
TEST_F(Preferences, PaneChoiceIsRememberedOnlyWhenTheUserMakesIt)
{
    struct Case
    {
        const char *what;
        // Picks which of the three calls below runs; "set-none" is the else branch, choosePane
        // with no argument.
        const char *call; // "set", "select", "set-none"
        QString identifier;
        QString stored;   // "SelectedPrefView" before the call
        // The identifier expected on screen afterwards; the remembered field is the setting after
        // the call, where empty means nothing was stored.
        QString shown;
        QString remembered;
    };
    // Worked case: TOOLBAR_TOPS is stored and selectPane(TOOLBAR_APPLEID) runs, so APPLEID is
    // shown while TOPS stays remembered. An unknown identifier through "set" stores the General
    // fallback, not the bad identifier; through "select" it stores nothing.
    const QList<Case> cases = {
        {"toolbar item", "set", "TOOLBAR_TOPS", {}, "TOOLBAR_TOPS", "TOOLBAR_TOPS"},
        {"accounts for the reports command", "select", "TOOLBAR_APPLEID", "TOOLBAR_TOPS", "TOOLBAR_APPLEID", "TOOLBAR_TOPS"},
        {"unknown identifier", "set", "TOOLBAR_NOPE", {}, "TOOLBAR_GENERAL", "TOOLBAR_GENERAL"},
        {"unknown, not remembered", "select", "bogus", {}, "TOOLBAR_GENERAL", {}},
        {"no item: the remembered pane", "set-none", {}, "TOOLBAR_APPS", "TOOLBAR_APPS", "TOOLBAR_APPS"},
        {"no item, nothing remembered", "set-none", {}, {}, "TOOLBAR_GENERAL", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Restarting the fixture per case is needed: the last case expects nothing remembered
        // right after the case before stored TOOLBAR_APPS.
        TearDown();
        SetUp();
        // An empty stored field means the key is never written, rather than written as an empty
        // string.
        if (!c.stored.isEmpty())
            Settings::setValue(QStringLiteral("SelectedPrefView"), c.stored);
        MDPrefsController prefs(data.references());
        const QString call = QString::fromLatin1(c.call);
        if (call == QLatin1String("set"))
            prefs.choosePane(c.identifier);
        else if (call == QLatin1String("select"))
            prefs.selectPane(c.identifier);
        else
            prefs.choosePane();

        EXPECT_EQ(prefs.selectedIdentifier(), c.shown);
        // The toolbar item of the shown pane is checked even when the shown pane is a fallback.
        EXPECT_TRUE(prefs.toolbarItem(c.shown)->isChecked());
        // The title is built from the shown pane's label, e.g. TOOLBAR_TOPS gives "Preferences —
        // Ranks" by the labels of the first test.
        EXPECT_EQ(prefs.window()->windowTitle(), QStringLiteral("Preferences — %1").arg(MDPrefsController::labelForIdentifier(c.shown)));
        EXPECT_EQ(Settings::stringValue(QStringLiteral("SelectedPrefView")), c.remembered);
    }
}

// Both the remembered pane and the window's width outlive the controller that set them.
TEST_F(Preferences, ANewWindowShowsTheRememberedPaneAndFrame)
{
    {
        // The first controller lives only in this block, so it is gone before the second one reads
        // the settings.
        MDPrefsController prefs(data.references());
        prefs.showWindow();
        // Triggering the toolbar item acts as a user's click, so the choice is stored, as the
        // second controller's pane shows.
        prefs.toolbarItem(QStringLiteral("TOOLBAR_APPLEID"))->trigger();
        // Only the width changes, so the check below can compare one exact number, 700.
        prefs.window()->resize(700, prefs.window()->height());
        prefs.window()->hide();
    }
    // The frame is kept under the "Preferences" key, which must exist by now.
    EXPECT_TRUE(Settings::contains(QStringLiteral("Preferences")));
    MDPrefsController again(data.references());
    EXPECT_EQ(again.selectedIdentifier(), QStringLiteral("TOOLBAR_APPLEID"));
    EXPECT_EQ(again.window()->width(), 700);
}

// In the accounts table, Escape keeps the typed cell text in both the model and the settings, and
// it also hides the window. In a plain QTableView, Escape would throw the editor's text away.
TEST_F(Preferences, EscapeCommitsTheEditAndClosesTheWindow)
{
    MDPrefsController prefs(data.references());
    prefs.showWindow();
    // The accounts pane is shown and the window is activated, so the key presses below reach this
    // window.
    prefs.selectPane(QStringLiteral("TOOLBAR_APPLEID"));
    prefs.window()->activateWindow();
    MDAccountsController *accounts = prefs.accountsController();
    // One account is written straight to the settings, and refresh then loads it as row 0 of the
    // table.
    Settings::setValue(QStringLiteral("Accounts"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("seller@example.com")},
                                                                            {QStringLiteral("vendor"), QStringLiteral("1")}}});
    accounts->refresh();
    QTableView *table = accounts->tableView();
    // Clearing the current index first makes the next line a real change of current cell; setting
    // an index that is already current does nothing.
    table->setCurrentIndex(QModelIndex());
    table->setCurrentIndex(accounts->index(0, 1));
    // Column 1 is the cell whose edit lands in "vendor", as the checks at the end show.
    table->edit(accounts->index(0, 1));
    QLineEdit *editor = nullptr;
    // Polls until a visible line edit is in the viewport, keeping the last one found as the open
    // editor.
    ASSERT_TRUE(waitUntil([&] {
        for (QLineEdit *line : table->viewport()->findChildren<QLineEdit *>()) {
            if (line->isVisible())
                editor = line;
        }
        return editor != nullptr;
    }));
    // The new text is only in the editor here; nothing is committed until the key press.
    editor->setText(QStringLiteral("85012345"));

    QTest::keyClick(editor, Qt::Key_Escape);

    EXPECT_FALSE(prefs.window()->isVisible());
    // The model's value and then the stored list are checked, so the commit reached the settings
    // and not only the table.
    EXPECT_EQ(accounts->objectValue(QStringLiteral("vendor"), 0), QStringLiteral("85012345"));
    EXPECT_EQ(Settings::listValue(QStringLiteral("Accounts")).value(0).toMap().value(QStringLiteral("vendor")),
              QStringLiteral("85012345"));
}

// Building the controller registers defaults without replacing values already stored: 6 stays 6,
// the missing "Translate To" becomes 11, and "Currency" gets no default at all.
TEST_F(Preferences, CreatingTheControllerRegistersDefaultsWithoutOverwriting)
{
    Settings::setValue(QStringLiteral("Check Reports Every"), 6);
    MDPrefsController prefs(data.references());
    EXPECT_EQ(Settings::intValue(QStringLiteral("Check Reports Every")), 6);
    EXPECT_EQ(Settings::intValue(QStringLiteral("Translate To")), 11);
    EXPECT_FALSE(Settings::contains(QStringLiteral("Currency")));
}

// Each period combo maps item positions to hours: reports 0→0, 2→1, 3→2, 4→6, and ranks 0→0, 2→6,
// 3→12, 4→24. Item 1 is a separator, so activating it stores nothing.
TEST_F(Preferences, PeriodChoicesMapItemPositionsToHours)
{
    struct Case
    {
        const char *setting;
        int item;
        int stored; // -1: nothing stored
    };
    const Case cases[] = {
        {"Check Reports Every", 0, 0}, {"Check Reports Every", 1, -1}, {"Check Reports Every", 2, 1},
        {"Check Reports Every", 3, 2}, {"Check Reports Every", 4, 6},
        {"Update Ranks Every", 0, 0},  {"Update Ranks Every", 1, -1},  {"Update Ranks Every", 2, 6},
        {"Update Ranks Every", 3, 12}, {"Update Ranks Every", 4, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " item " + std::to_string(c.item));
        TearDown();
        SetUp();
        // The controller is built before 99 is written, so its registered defaults cannot replace
        // the marker value.
        MDPrefsController prefs(data.references());
        // A value that no choice shows, so that "nothing stored" is seen.
        Settings::setValue(QStringLiteral("Check Reports Every"), 99);
        Settings::setValue(QStringLiteral("Update Ranks Every"), 99);
        const bool reports = QString::fromLatin1(c.setting) == QLatin1String("Check Reports Every");
        // The case's setting picks which of the two combos is exercised.
        QComboBox *choice = reports ? prefs.periodChoice() : prefs.ranksPeriodChoice();
        // As the user picks the item.
        emit choice->activated(c.item);
        const QString other = reports ? QStringLiteral("Update Ranks Every") : QStringLiteral("Check Reports Every");
        // For the separator item, 99 is still stored; for every other item, the mapped hours are
        // stored.
        EXPECT_EQ(Settings::intValue(QString::fromLatin1(c.setting)), c.stored < 0 ? 99 : c.stored);
        EXPECT_EQ(Settings::intValue(other), 99) << "the other period stays untouched";

        // A new window shows the stored hours at the same position.
        if (c.stored >= 0) {
            // A fresh controller turns the stored hours back into a position, e.g. ranks 12 hours
            // shows item 3.
            MDPrefsController again(data.references());
            QComboBox *shown = reports ? again.periodChoice() : again.ranksPeriodChoice();
            EXPECT_EQ(shown->currentIndex(), c.item);
        }
    }
    // Item 1 is a separator, not a choice.
    MDPrefsController prefs(data.references());
    // Row 1 of the model lacks ItemIsEnabled, so the separator cannot be picked.
    EXPECT_FALSE(prefs.periodChoice()->model()->flags(prefs.periodChoice()->model()->index(1, 0)) & Qt::ItemIsEnabled);
    // 5 hours matches none of the report choices 0, 1, 2 and 6, so there is no item for it.
    EXPECT_EQ(MDPrefsController::itemForReportHours(5), -1);
}

// The two switches write their booleans. The currency combo lists six codes, stores the picked
// item's index, changes the display column and symbol, and emits currencyChanged once per pick.
TEST_F(Preferences, SwitchesAndCurrencyWriteTheirSettings)
{
    MDPrefsController prefs(data.references());
    int refreshes = 0;
    // Counts currencyChanged so the number of refreshes can be compared with the number of picks.
    QObject::connect(&prefs, &MDPrefsController::currencyChanged, [&] { ++refreshes; });

    const struct
    {
        QCheckBox *box;
        const char *setting;
    } switches[] = {
        {prefs.onStartupSwitch(), "Download On Startup"},
        {prefs.checkOnStartupSwitch(), "Check Ranks On Startup"},
    };
    // Each box is clicked twice, and after each click the setting must equal the box's state, so
    // both directions are checked whatever the starting value.
    for (const auto &s : switches) {
        SCOPED_TRACE(s.setting);
        s.box->click();
        EXPECT_EQ(Settings::value(QString::fromLatin1(s.setting)), QVariant(s.box->isChecked()));
        s.box->click();
        EXPECT_EQ(Settings::value(QString::fromLatin1(s.setting)), QVariant(s.box->isChecked()));
        EXPECT_FALSE(s.box->text().isEmpty());
    }

    const QStringList currencies = {"USD", "EUR", "GBP", "JPY", "AUD", "CAD"};
    QStringList items;
    for (int i = 0; i < prefs.currencyChoice()->count(); ++i)
        items << prefs.currencyChoice()->itemText(i);
    // The order matters because the index is what gets stored, e.g. item 1 is EUR.
    EXPECT_EQ(items, currencies);
    const struct
    {
        int item;
        const char *column;
        const char *symbol;
    } choices[] = {{1, "royalty_in_eur", "€"}, {3, "royalty_in_jpy", "¥"}, {0, "royalty_in_usd", "$"}};
    for (const auto &c : choices) {
        SCOPED_TRACE(c.column);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run
        // the controller's handler as a user's pick would.
        prefs.currencyChoice()->setCurrentIndex(c.item);
        emit prefs.currencyChoice()->activated(c.item);
        EXPECT_EQ(Settings::intValue(QStringLiteral("Currency")), c.item);
        // Worked pick: item 3 gives column royalty_in_jpy and symbol ¥.
        EXPECT_EQ(MDCurrency::display().column(), QString::fromLatin1(c.column));
        EXPECT_EQ(MDCurrency::display().symbol(), QString::fromUtf8(c.symbol));
    }
    // Three picks, three signals.
    EXPECT_EQ(refreshes, 3);

    // A stored currency outside the list selects no item.
    Settings::setValue(QStringLiteral("Currency"), 9);
    // refresh rereads "Currency"; 9 is past the six items, so no item is current.
    prefs.refresh();
    EXPECT_EQ(prefs.currencyChoice()->currentIndex(), -1);
}

// The download folder comes from a combo whose item 2 opens a chooser, and item 0 shows the chosen
// folder. The sync folder has a field and a clear button.
TEST_F(Preferences, FoldersAreChosenAndShown)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MDPrefsController prefs(data.references());
    // Without a stored value, the download path is the platform's downloads location, registered
    // when the controller is built.
    EXPECT_EQ(Settings::stringValue(QStringLiteral("Download Path")),
              QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));

    // Item 2 opens a folder chooser on the window; cancelling it changes nothing.
    prefs.showWindow();
    emit prefs.folderChoice()->activated(2);
    auto *dialog = prefs.window()->findChild<QFileDialog *>(QStringLiteral("downloadFolderDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // Cancelling leaves the path unchanged and puts the combo back on item 0, not on the chooser
    // item.
    dialog->reject();
    EXPECT_EQ(Settings::stringValue(QStringLiteral("Download Path")),
              QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    EXPECT_EQ(prefs.folderChoice()->currentIndex(), 0);

    const QString reports = folder.filePath(QStringLiteral("Sales Reports"));
    ASSERT_TRUE(QDir().mkpath(reports));
    // Item 0 shows only the folder's last name, e.g. a path ending in "Sales Reports" gives "Sales
    // Reports", with an icon.
    prefs.setDownloadPath(reports);
    EXPECT_EQ(Settings::stringValue(QStringLiteral("Download Path")), reports);
    EXPECT_EQ(prefs.folderChoice()->itemText(0), QStringLiteral("Sales Reports"));
    EXPECT_FALSE(prefs.folderChoice()->itemIcon(0).isNull());

    // The sync folder: empty (its registered default) means Dropbox.
    EXPECT_TRUE(Settings::stringValue(QStringLiteral("Sync Folder")).isEmpty());
    // The clear button is disabled while the folder is empty, since there is nothing to clear.
    EXPECT_FALSE(prefs.syncFolderClearButton()->isEnabled());
    prefs.setSyncFolder(folder.path());
    EXPECT_EQ(Settings::stringValue(QStringLiteral("Sync Folder")), folder.path());
    EXPECT_EQ(prefs.syncFolderField()->text(), folder.path());
    // Clearing empties both the setting and the field, and the field then shows its placeholder.
    prefs.syncFolderClearButton()->click();
    EXPECT_TRUE(Settings::stringValue(QStringLiteral("Sync Folder")).isEmpty());
    EXPECT_TRUE(prefs.syncFolderField()->text().isEmpty());
    EXPECT_EQ(prefs.syncFolderField()->placeholderText(), QStringLiteral("Dropbox"));
}

// Each status line's text comes from one setting and a given time. A missing time reads Never and
// a missing status reads Unknown. A time in the same year as now omits the year, and one from an
// earlier year includes it.
TEST_F(Preferences, StatusLinesFollowTheirSettingsAndTheDateRules)
{
    using Line = MDPrefsController::StatusLine;
    // The time is fixed and passed in, so the year rule does not depend on the clock when the test
    // runs.
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
    const QDateTime thisYear(QDate(2026, 7, 5), QTime(14, 30));
    const QDateTime earlier(QDate(2011, 7, 5), QTime(14, 30));
    struct Case
    {
        Line line;
        const char *setting;
        QVariant value;
        QString text;
    };
    const QList<Case> cases = {
        {Line::ReportCheck, "Last Reports Check", {}, "Last check: Never"},
        {Line::ReportCheck, "Last Reports Check", thisYear, "Last check: July 5 at 14:30"},
        {Line::ReportCheck, "Last Reports Check", earlier, "Last check: July 5, 2011 at 14:30"},
        {Line::ReportStatus, "Last Reports Check Status", {}, "Last check status: Unknown"},
        {Line::ReportStatus, "Last Reports Check Status", "Reports downloaded", "Last check status: Reports downloaded"},
        {Line::RankUpdate, "Last Ranks Update", {}, "Last update: Never"},
        {Line::RankUpdate, "Last Ranks Update", thisYear, "Last update: July 5 at 14:30"},
        {Line::RankStatus, "Last Ranks Update Status", {}, "Last update status: Unknown"},
        {Line::RankStatus, "Last Ranks Update Status", "Ranks updated", "Last update status: Ranks updated"},
        {Line::ReviewUpdate, "Last Reviews Update", {}, "Last reviews update: Never"},
        {Line::ReviewUpdate, "Last Reviews Update", earlier, "Last update: July 5, 2011 at 14:30"},
        {Line::ReviewStatus, "Last Reviews Update Status", {}, "Last update status: Unknown"},
        {Line::ReviewStatus, "Last Reviews Update Status", "Reviews updated", "Last update status: Reviews updated"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // An invalid value means the setting is removed, which is how the Never and Unknown texts
        // are reached.
        if (c.value.isValid())
            Settings::setValue(QString::fromLatin1(c.setting), c.value);
        else
            Settings::remove(QString::fromLatin1(c.setting));
        // statusText is static, so the wording is checked without any window.
        EXPECT_EQ(MDPrefsController::statusText(c.line, now), c.text);
    }

    // The window shows them at each refresh.
    Settings::remove(QStringLiteral("Last Reviews Update"));
    // Today at 14:30 is in the current year, so the expected date is built with the same short,
    // year-less formatter.
    Settings::setValue(QStringLiteral("Last Reports Check"), QDateTime(QDate::currentDate(), QTime(14, 30)));
    MDPrefsController prefs(data.references());
    // The status is written after construction, so the checks show that refresh rereads it, not
    // only the constructor.
    Settings::setValue(QStringLiteral("Last Reports Check Status"), QStringLiteral("No new reports"));
    prefs.refresh();
    EXPECT_EQ(prefs.statusLabel(Line::ReportCheck)->text(),
              QStringLiteral("Last check: %1 at 14:30").arg(MDUtilities::localizedShortDateWithFullMonth(QDateTime::currentDateTime())));
    EXPECT_EQ(prefs.statusLabel(Line::ReportStatus)->text(), QStringLiteral("Last check status: No new reports"));
    EXPECT_EQ(prefs.statusLabel(Line::ReviewUpdate)->text(), QStringLiteral("Last reviews update: Never"));
}

// The update pane's label carries the application version, and the pane holds no check box.
TEST_F(Preferences, UpdatePaneShowsTheVersion)
{
    MDPrefsController prefs(data.references());
    auto *version = prefs.pane(QStringLiteral("TOOLBAR_UPDATE"))->findChild<QLabel *>(QStringLiteral("versionLabel"));
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->text().contains(Config::applicationVersion()));
    // Nothing checks for updates here: no switch pretends to.
    EXPECT_TRUE(prefs.pane(QStringLiteral("TOOLBAR_UPDATE"))->findChildren<QCheckBox *>().isEmpty());
}

// A systemctl that answers from a marker its "enable" leaves; without a user instance every
// call fails.
class PreferencesSchedule : public AppTest
{
protected:
    // A failed temporary directory stops the test here, before any script is written into it.
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }
    // Clears the variable that points at the fake script, so it does not stay set for later tests.
    void TearDown() override
    {
        qunsetenv("MARDEL_SYSTEMCTL");
        AppTest::TearDown();
    }
    // Writes a fake systemctl that logs each call's arguments to a calls file. Without a user
    // instance it fails as if no bus were reachable. Otherwise its second argument drives a marker
    // file, e.g. "--user enable x" creates it, "disable" removes it, and "is-enabled" answers from
    // it with exit status 1 when the marker is absent.
    void useSystemctl(bool userInstance)
    {
        const QString path = m_dir.filePath(QStringLiteral("systemctl"));
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo \"$*\" >> '%1/calls'\n"
                                    "[ %2 = 1 ] || { echo 'Failed to connect to bus' >&2; exit 1; }\n"
                                    "case \"$2\" in\n"
                                    "  enable) touch '%1/enabled' ;;\n"
                                    "  disable) rm -f '%1/enabled' ;;\n"
                                    "  is-enabled) if [ -e '%1/enabled' ]; then echo enabled; else echo disabled; exit 1; fi ;;\n"
                                    "esac\n"
                                    "exit 0\n")
                         .arg(m_dir.path(), userInstance ? QStringLiteral("1") : QStringLiteral("0"))
                         .toUtf8());
        script.close();
        // The script must be executable by its owner to be run in place of the real command.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("MARDEL_SYSTEMCTL", path.toUtf8());
    }
    // The marker exists exactly when the fake's last enable was not followed by a disable.
    bool enabledMarker() const { return QFile::exists(m_dir.filePath(QStringLiteral("enabled"))); }

    // A new temporary directory per test, so markers and call logs never carry over.
    QTemporaryDir m_dir;
};

// The schedule switch enables and disables the timer through systemctl. Enabling writes a service
// unit that runs the given CLI path, and a new controller reads the state back through is-enabled.
TEST_F(PreferencesSchedule, TheSwitchTurnsTheTimerOnAndOff)
{
    useSystemctl(true);
    MDPrefsController prefs(data.references());
    // The CLI path is set before refresh because the service unit written on enable must contain
    // it.
    prefs.setScheduleCliPath(QStringLiteral("/opt/mardel/bin/mardel-cli"));
    prefs.refresh();
    QCheckBox *box = prefs.scheduleSwitch();
    // The & mnemonic marker is removed before the label is compared.
    EXPECT_EQ(box->text().remove(QLatin1Char('&')), QStringLiteral("Download while Mardel is closed"));
    EXPECT_TRUE(box->isEnabled());
    // Unchecked at first, because the fake's is-enabled answers disabled while there is no marker.
    EXPECT_FALSE(box->isChecked());

    box->click();
    EXPECT_TRUE(enabledMarker());
    EXPECT_TRUE(box->isChecked());
    const QString service = MDSchedule::unitFolder() + QLatin1Char('/') + MDSchedule::serviceName();
    QFile unit(service);
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    EXPECT_TRUE(unit.readAll().contains("/opt/mardel/bin/mardel-cli"));

    // A new window reads the timer's state.
    MDPrefsController again(data.references());
    again.refresh();
    EXPECT_TRUE(again.scheduleSwitch()->isChecked());

    // The same box is clicked again; disabling removes the marker and unchecks it.
    box->click();
    EXPECT_FALSE(enabledMarker());
    EXPECT_FALSE(box->isChecked());
}

// When systemctl cannot reach a user instance, the switch is disabled and unchecked and shows the
// unavailable note. Turning it on through the controller stays off, reports a failure and writes
// no timer unit.
TEST_F(PreferencesSchedule, WithoutAUserInstanceTheSwitchIsDisabledAndSaysWhy)
{
    useSystemctl(false);
    MDPrefsController prefs(data.references());
    prefs.refresh();
    EXPECT_FALSE(prefs.scheduleSwitch()->isEnabled());
    EXPECT_FALSE(prefs.scheduleSwitch()->isChecked());
    EXPECT_EQ(prefs.scheduleNote()->text(), MDSchedule::unavailableMessage());

    // Even if the switch is reached, nothing is written and the pane says why.
    QString failure;
    // Captures the message of scheduleFailed so the test can check that a failure was reported.
    QObject::connect(&prefs, &MDPrefsController::scheduleFailed, [&](const QString &message) { failure = message; });
    // The setter is called directly because the disabled switch cannot be clicked.
    prefs.setScheduleEnabled(true);
    EXPECT_FALSE(prefs.scheduleSwitch()->isChecked());
    EXPECT_FALSE(failure.isEmpty());
    // No timer unit may be left in the unit folder after the failure.
    EXPECT_FALSE(QFile::exists(MDSchedule::unitFolder() + QLatin1Char('/') + MDSchedule::timerName()));
}
