// The three selection tables of the preferences window over the settings maps.
#include "apptestfixture.h"

#include "mdappscontroller.h"
#include "mdstorescontroller.h"
#include "mdtopscontroller.h"

#include "data/mddatalayer.h"
#include "store/mdselection.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

namespace {

// These identifiers match the rows inserted by the fixture: the two applications, the three
// storefronts and the category of type 3.
constexpr qint64 kPuzzle = 400100;
constexpr qint64 kAtlas = 400200;
constexpr qint64 kUS = 143441;
constexpr qint64 kFrance = 143442;
constexpr qint64 kGermany = 143443;
constexpr qint64 kMacGames = 12201;

// The selection maps in the settings are keyed by the identifier's decimal text, e.g. kFrance
// gives "143442".
QString key(qint64 identifier)
{
    return QString::number(identifier);
}

// A database with two applications and an in-app purchase, three storefronts and a category
// of each kind.
class Selections : public AppTest
{
protected:
    // Replaces the stores, categories and applications with known rows, then reloads the data
    // layer so the controllers see them.
    void SetUp() override
    {
        AppTest::SetUp();
        sqlite3 *db = Database::sharedDatabase();
        ASSERT_NE(db, nullptr);
        const char *sql =
            "DELETE FROM stores; DELETE FROM categories; DELETE FROM applications;"
            "INSERT INTO stores (id, name) VALUES (143441, 'United States'), (143442, 'France'), (143443, 'Germany');"
            "INSERT INTO categories (id, genre_id, name, type_id) VALUES (36, 36, 'All', 0), (7001, 7001, 'Action', 1),"
            " (12001, 12001, 'Business', 2), (12201, 12201, 'Arcade', 3);"
            "INSERT INTO applications (id, name, type, account) VALUES (400100, 'Puzzle', 'iphone', ''),"
            " (400200, 'Atlas', 'mac', ''), (400300, 'Coins', 'in-app', '');";
        // A failed statement stops the test and prints SQLite's message.
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        data.references().reload();
    }

    // Gives a row's position in the order the controller's selection lists its rows, or -1 when
    // the identifier is absent; the tests use it as the table row.
    int rowOf(const MDSelectionController &controller, qint64 identifier) const
    {
        const QList<MDSelection::Row> rows = controller.selection().rows(data.references());
        for (int row = 0; row < rows.size(); ++row) {
            if (rows[row].identifier == identifier)
                return row;
        }
        return -1;
    }

    // Reads the check box of column 0 through CheckStateRole, as the view itself would.
    static Qt::CheckState checkState(const MDSelectionController &controller, int row)
    {
        return Qt::CheckState(controller.data(controller.index(row, 0), Qt::CheckStateRole).toInt());
    }
};

// Each controller lists the data layer's rows with a title and starts with no box checked.
// Applications leave out in-app purchases (Coins) and are sorted by name. Categories of types 1
// and 3 get a "Games - " prefix, and their store depends on the type. Storefronts have one column.
TEST_F(Selections, TablesShowTheDataLayersRowsWithTheirTitles)
{
    struct Case
    {
        const char *what;
        // Builds a new controller, owned by the unique_ptr below.
        std::function<MDSelectionController *()> make;
        QStringList names;
        QStringList stores; // the second column: the charts' store, the chosen applications' review source
    };
    const QList<Case> cases = {
        {"applications: no in-app purchases", [this] { return new MDAppsController(data.references()); }, {"Atlas", "Puzzle"}, {"", ""}},
        {"charts with their store", [this] { return new MDTopsController(data.references()); },
         {"All", "Games - Action", "Business", "Games - Arcade"},
         {"App Store", "App Store", "Mac App Store", "Mac App Store"}},
        {"storefronts", [this] { return new MDStoresController(data.references()); }, {"France", "Germany", "United States"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MDSelectionController> controller(c.make());
        // setUp runs before any row is read, as in every test here.
        controller->setUp();
        QStringList names, stores;
        for (int row = 0; row < controller->rowCount(); ++row) {
            names << controller->data(controller->index(row, 0)).toString();
            EXPECT_EQ(checkState(*controller, row), Qt::Unchecked);
            // Only multi-column tables fill the store list, so the storefronts expect an empty
            // one.
            if (controller->columnCount() > 1)
                stores << controller->data(controller->index(row, 1)).toString();
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(stores, c.stores);
        // An unknown column name gives an invalid QVariant rather than a value from another
        // column.
        EXPECT_EQ(controller->objectValue(QStringLiteral("other"), 0), QVariant());
    }
}

// Per chosen application, where the chosen store service reads its reviews.
TEST_F(Selections, TheReviewsPaneShowsWhereReviewsComeFrom)
{
    // Puzzle's account matches the vendor of the API key account stored below, so its reviews come
    // through the API with that key. Atlas's account matches none, so it uses the public feed.
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_EQ(sqlite3_exec(db, "UPDATE applications SET account = '85012345' WHERE id = 400100;"
                               "UPDATE applications SET account = 'seller@example.com' WHERE id = 400200;",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    data.references().reload();
    Settings::setValue(QStringLiteral("API Key Accounts"),
                       QVariantList{QVariantMap{{QStringLiteral("issuer"), QStringLiteral("69a6de70-03db-47e3-e053-5b8c7c11a4d1")},
                                                {QStringLiteral("key"), QStringLiteral("KEY2024AB")},
                                                {QStringLiteral("vendor"), QStringLiteral("85012345")}}});
    Settings::setValue(QStringLiteral("Selected Apps"), QVariantMap{{key(kPuzzle), true}, {key(kAtlas), true}});
    MDPrefsController prefs(data.references());
    prefs.refresh();
    MDAppsController *apps = prefs.appsController();
    // Reads the sources in Atlas-then-Puzzle order, so the expected lists below follow that order.
    const auto sources = [&] {
        return QStringList{apps->objectValue(QStringLiteral("source"), rowOf(*apps, kAtlas)).toString(),
                           apps->objectValue(QStringLiteral("source"), rowOf(*apps, kPuzzle)).toString()};
    };
    EXPECT_EQ(prefs.storeServiceChoice()->currentText(), QStringLiteral("Current"));
    EXPECT_EQ(sources(), (QStringList{"Public reviews feed", "App Store Connect API (key KEY2024AB)"}));
    EXPECT_EQ(apps->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Reviews From"));

    // An application no longer chosen shows none.
    apps->setObjectValue(false, QStringLiteral("name"), rowOf(*apps, kAtlas));
    EXPECT_EQ(sources(), (QStringList{"", "App Store Connect API (key KEY2024AB)"}));

    // The index is set and activated is emitted, as in a user's pick. Item 1 stores "Legacy" and
    // switches every chosen application to the legacy page.
    prefs.storeServiceChoice()->setCurrentIndex(1);
    emit prefs.storeServiceChoice()->activated(1);
    EXPECT_EQ(Settings::stringValue(QStringLiteral("Store Service")), QStringLiteral("Legacy"));
    EXPECT_EQ(sources(), (QStringList{"", "Store review page (legacy)"}));
    EXPECT_TRUE(prefs.pane(QStringLiteral("TOOLBAR_APPS"))->isAncestorOf(prefs.storeServiceChoice()));
}

// Checking a box stores the key with true, and unchecking removes the key, so the map only ever
// holds chosen identifiers. For the charts, a value set in any column other than "name" leaves the
// selection alone.
TEST_F(Selections, CheckingAndUncheckingKeepsOnlyChosenKeys)
{
    MDStoresController stores(data.references());
    stores.setUp();
    // Through the table, as a click on the box does.
    QTableView *view = stores.view();
    ASSERT_NE(view, nullptr);
    const int france = rowOf(stores, kFrance);
    const int us = rowOf(stores, kUS);
    // setData through the view's model returns true when the click is accepted, just as a click on
    // the box would be.
    EXPECT_TRUE(view->model()->setData(stores.index(france, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(view->model()->setData(stores.index(us, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(Settings::mapValue(QStringLiteral("Selected Stores")),
              (QVariantMap{{key(kFrance), true}, {key(kUS), true}}));
    EXPECT_EQ(checkState(stores, france), Qt::Checked);

    view->model()->setData(stores.index(france, 0), Qt::Unchecked, Qt::CheckStateRole);
    const QVariantMap stored = Settings::mapValue(QStringLiteral("Selected Stores"));
    EXPECT_EQ(stored, (QVariantMap{{key(kUS), true}}));
    EXPECT_FALSE(stored.contains(key(kFrance))) << "an unchosen item has no key, never false";
    EXPECT_EQ(checkState(stores, france), Qt::Unchecked);

    // Only the "name" column changes the selection.
    MDTopsController tops(data.references());
    tops.setUp();
    tops.setObjectValue(true, QStringLiteral("type"), rowOf(tops, kMacGames));
    // The "type" write must not even create the "Selected Tops" key.
    EXPECT_FALSE(Settings::contains(QStringLiteral("Selected Tops")));
    tops.setObjectValue(true, QStringLiteral("name"), rowOf(tops, kMacGames));
    EXPECT_EQ(Settings::mapValue(QStringLiteral("Selected Tops")), (QVariantMap{{key(kMacGames), true}}));
}

// Space on the current row toggles its box: the first press adds Puzzle, and the second empties
// the map.
TEST_F(Selections, SpaceTogglesTheCurrentRowsBox)
{
    MDAppsController apps(data.references());
    apps.setUp();
    QTableView *view = apps.view();
    // The view is shown and focused so the key clicks are delivered to it.
    view->show();
    view->setFocus();
    const int puzzle = rowOf(apps, kPuzzle);
    view->setCurrentIndex(apps.index(puzzle, 0));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(Settings::mapValue(QStringLiteral("Selected Apps")), (QVariantMap{{key(kPuzzle), true}}));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(Settings::mapValue(QStringLiteral("Selected Apps")).isEmpty());
}

// Selections written to the settings by another writer while the window is open are kept. The
// controller's own write merges with the stored map rather than replacing it, while another table
// shows such a change only after refresh.
TEST_F(Selections, AChangeMadeElsewhereWhileTheWindowIsOpenIsKept)
{
    MDPrefsController prefs(data.references());
    prefs.refresh();
    MDAppsController *apps = prefs.appsController();
    MDStoresController *stores = prefs.storesController();

    // mardel-cli select apps --add 400200, and stores --add Germany, while the window shows.
    MDSelection(MDSelection::Kind::Apps).setSelected(kAtlas, true);
    MDSelection(MDSelection::Kind::Stores).setSelected(kGermany, true);

    // Checking Puzzle must keep Atlas, which the apps controller never saw being chosen.
    apps->setObjectValue(true, QStringLiteral("name"), rowOf(*apps, kPuzzle));
    EXPECT_EQ(Settings::mapValue(QStringLiteral("Selected Apps")),
              (QVariantMap{{key(kAtlas), true}, {key(kPuzzle), true}}));
    // The table shows the other change as well.
    EXPECT_EQ(checkState(*apps, rowOf(*apps, kAtlas)), Qt::Checked);

    // Showing the window again reads the stored map afresh.
    EXPECT_EQ(checkState(*stores, rowOf(*stores, kGermany)), Qt::Unchecked);
    // refresh rereads the stored map, so Germany now shows as checked.
    prefs.refresh();
    EXPECT_EQ(checkState(*stores, rowOf(*stores, kGermany)), Qt::Checked);
    // Unchecking Germany afterwards removes its key from the stored map.
    stores->setObjectValue(false, QStringLiteral("name"), rowOf(*stores, kGermany));
    EXPECT_FALSE(Settings::mapValue(QStringLiteral("Selected Stores")).contains(key(kGermany)));
}

// Each selection table is placed inside its pane; the charts and the storefronts share the
// TOOLBAR_TOPS pane.
TEST_F(Selections, TheTablesAreInTheirPanes)
{
    MDPrefsController prefs(data.references());
    const struct
    {
        const char *pane;
        QWidget *table;
    } cases[] = {
        {"TOOLBAR_APPS", prefs.appsController()->view()},
        {"TOOLBAR_TOPS", prefs.topsController()->view()},
        {"TOOLBAR_TOPS", prefs.storesController()->view()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pane);
        ASSERT_NE(c.table, nullptr);
        EXPECT_TRUE(prefs.pane(QString::fromLatin1(c.pane))->isAncestorOf(c.table));
    }
}

// With a few rows in the tables, so that the screenshots show the panes in use.
TEST_F(Selections, EveryPaneIsReachableByKeyboardAndLooksFinished)
{
    // The selections and status are stored before the controller is built, so the panes have
    // checked rows and a status to show.
    Settings::setValue(QStringLiteral("Selected Stores"), QVariantMap{{key(kUS), true}});
    Settings::setValue(QStringLiteral("Selected Apps"), QVariantMap{{key(kPuzzle), true}});
    Settings::setValue(QStringLiteral("Last Reports Check"), QDateTime::currentDateTime());
    Settings::setValue(QStringLiteral("Last Reports Check Status"), QStringLiteral("2 reports downloaded"));
    MDPrefsController prefs(data.references());
    prefs.refresh();
    prefs.showWindow();
    // Screenshots are saved only when this variable names a folder; when it is empty, the image is
    // only checked.
    const QString shots = qEnvironmentVariable("MARDEL_SCREENSHOT_DIR");
    const QStringList identifiers = MDPrefsController::paneIdentifiers();
    for (int i = 0; i < identifiers.size(); ++i) {
        SCOPED_TRACE(identifiers[i].toStdString());
        // Ctrl+1 ... Ctrl+6 choose the panes.
        QTest::keyClick(prefs.window(), Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
        EXPECT_EQ(prefs.selectedIdentifier(), identifiers[i]);
        QWidget *pane = prefs.pane(identifiers[i]);
        EXPECT_TRUE(pane->isVisible());
        // Every button, combo and item view in the shown pane must accept Tab focus, so each pane
        // can be used from the keyboard.
        for (QWidget *control : pane->findChildren<QWidget *>()) {
            if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control)
                || qobject_cast<QAbstractItemView *>(control)) {
                // The tables' headers and corner buttons are parts of the table, not controls.
                if (qobject_cast<QHeaderView *>(control) || qobject_cast<QAbstractItemView *>(control->parentWidget()))
                    continue;
                EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus)
                    << control->metaObject()->className() << " " << control->objectName().toStdString();
            }
        }
        // Pending events are processed so the pane is laid out and painted before the grab.
        QCoreApplication::processEvents();
        const QImage image = prefs.window()->grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (!shots.isEmpty())
            image.save(QDir(shots).filePath(identifiers[i] + QStringLiteral(".png")));
    }
}

} // namespace
