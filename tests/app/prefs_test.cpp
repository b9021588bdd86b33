// The preferences window: its toolbar of panes, the remembered pane, Escape, the saved frame.
#include "apptestfixture.h"

#include "mdaccountscontroller.h"
#include "prefswindow.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolBar>

using Preferences = AppTest;

TEST_F(Preferences, ToolbarHoldsTheSixPanesInOrder)
{
    MDPrefsController prefs;
    const QStringList identifiers = {"TOOLBAR_GENERAL", "TOOLBAR_APPLEID", "TOOLBAR_REPORTS",
                                     "TOOLBAR_TOPS", "TOOLBAR_APPS", "TOOLBAR_UPDATE"};
    const QStringList labels = {"General", "Accounts", "Reports", "Ranks", "Reviews", "Update"};
    EXPECT_EQ(MDPrefsController::toolbarAllowedItemIdentifiers(), identifiers);
    EXPECT_EQ(MDPrefsController::toolbarDefaultItemIdentifiers(), identifiers);
    EXPECT_EQ(MDPrefsController::toolbarSelectableItemIdentifiers(), identifiers);
    EXPECT_EQ(prefs.toolbar()->objectName(), QStringLiteral("Preferences Toolbar"));
    EXPECT_FALSE(prefs.toolbar()->isMovable());
    const QList<QAction *> actions = prefs.toolbar()->actions();
    ASSERT_EQ(actions.size(), identifiers.size());
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->objectName(), identifiers[i]);
        EXPECT_EQ(actions[i]->text(), labels[i]);
        EXPECT_FALSE(actions[i]->icon().isNull()) << labels[i].toStdString();
    }
    EXPECT_EQ(prefs.pane(QStringLiteral("TOOLBAR_APPLEID")), prefs.accountsController()->view());
}

TEST_F(Preferences, PaneChoiceIsRememberedOnlyWhenTheUserMakesIt)
{
    struct Case
    {
        const char *what;
        const char *call; // "set", "select", "set-none"
        QString identifier;
        QString stored;   // "SelectedPrefView" before the call
        QString shown;
        QString remembered;
    };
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
        TearDown();
        SetUp();
        if (!c.stored.isEmpty())
            Settings::setValue(QStringLiteral("SelectedPrefView"), c.stored);
        MDPrefsController prefs;
        const QString call = QString::fromLatin1(c.call);
        if (call == QLatin1String("set"))
            prefs.setPrefView(c.identifier);
        else if (call == QLatin1String("select"))
            prefs.selectTabWithIndetifier(c.identifier);
        else
            prefs.setPrefView();

        EXPECT_EQ(prefs.selectedIdentifier(), c.shown);
        EXPECT_TRUE(prefs.toolbarItem(c.shown)->isChecked());
        EXPECT_EQ(prefs.window()->windowTitle(), MDPrefsController::labelForIdentifier(c.shown));
        EXPECT_EQ(Settings::stringValue(QStringLiteral("SelectedPrefView")), c.remembered);
    }
}

TEST_F(Preferences, ANewWindowShowsTheRememberedPaneAndFrame)
{
    {
        MDPrefsController prefs;
        prefs.showWindow();
        prefs.toolbarItem(QStringLiteral("TOOLBAR_APPLEID"))->trigger();
        prefs.window()->resize(700, prefs.window()->height());
        prefs.window()->hide();
    }
    EXPECT_TRUE(Settings::contains(QStringLiteral("Preferences")));
    MDPrefsController again;
    EXPECT_EQ(again.selectedIdentifier(), QStringLiteral("TOOLBAR_APPLEID"));
    EXPECT_EQ(again.window()->width(), 700);
}

TEST_F(Preferences, EscapeCommitsTheEditAndClosesTheWindow)
{
    MDPrefsController prefs;
    prefs.showWindow();
    prefs.selectTabWithIndetifier(QStringLiteral("TOOLBAR_APPLEID"));
    prefs.window()->activateWindow();
    MDAccountsController *accounts = prefs.accountsController();
    accounts->refresh();
    accounts->addAccount();
    QTableView *table = accounts->tableView();
    table->setCurrentIndex(QModelIndex());
    table->setCurrentIndex(accounts->index(0, 1));
    table->edit(accounts->index(0, 1));
    QLineEdit *editor = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QLineEdit *line : table->viewport()->findChildren<QLineEdit *>()) {
            if (line->isVisible())
                editor = line;
        }
        return editor != nullptr;
    }));
    editor->setText(QStringLiteral("85012345"));

    QTest::keyClick(editor, Qt::Key_Escape);

    EXPECT_FALSE(prefs.window()->isVisible());
    EXPECT_EQ(accounts->objectValue(QStringLiteral("vendor"), 0), QStringLiteral("85012345"));
    EXPECT_EQ(Settings::listValue(QStringLiteral("Accounts")).value(0).toMap().value(QStringLiteral("vendor")),
              QStringLiteral("85012345"));
}

TEST_F(Preferences, CreatingTheControllerRegistersDefaultsWithoutOverwriting)
{
    Settings::setValue(QStringLiteral("Check Reports Every"), 6);
    MDPrefsController prefs;
    EXPECT_EQ(Settings::intValue(QStringLiteral("Check Reports Every")), 6);
    EXPECT_EQ(Settings::intValue(QStringLiteral("Translate To")), 11);
    EXPECT_FALSE(Settings::contains(QStringLiteral("Currency")));
}
