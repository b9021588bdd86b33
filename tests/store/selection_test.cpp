/*
 * Checks MDSelection, the chosen apps, tops and stores of one kind, kept in the settings as a map
 * from id text to true under "Selected Apps", "Selected Tops" or "Selected Stores". Rows are built
 * from the reference data, in the order and with the titles it gives. setSelected writes straight
 * to the settings file, merges with what is stored there at that moment and drops an unchecked id
 * instead of storing false. Ids stored for products the data no longer has stay in the map but
 * make no row.
 */
#include "storefixture.h"

#include "store/mdselection.h"
#include "storage/mdcategory.h"

#include <QSettings>

using Kind = MDSelection::Kind;

class SelectionTest : public StoreTest
{
};

TEST_F(SelectionTest, AFreshInstallationChoosesNothing)
{
    // On a fresh installation none of the three kinds has a settings key, a selection or a checked
    // row.
    for (Kind kind : {Kind::Apps, Kind::Tops, Kind::Stores}) {
        MDSelection selection(kind);
        EXPECT_FALSE(Settings::contains(selection.key()));
        EXPECT_TRUE(selection.selection().isEmpty());
        for (const MDSelection::Row &row : selection.rows(data.references()))
            EXPECT_FALSE(row.checked);
    }
}

TEST_F(SelectionTest, RowsFollowTheDataLayer)
{
    struct Case
    {
        Kind kind;
        QString key;
        QStringList titles;
        QStringList stores;
    };
    const Case cases[] = {
        // In-app purchases and subscriptions never appear.
        {Kind::Apps, QStringLiteral("Selected Apps"), {"Atlas", "Puzzle"}, {"", ""}},
        {Kind::Tops, QStringLiteral("Selected Tops"), {"All", "Games - Action", "Business", "Games - Arcade"},
         {"App Store", "App Store", "Mac App Store", "Mac App Store"}},
        {Kind::Stores, QStringLiteral("Selected Stores"), {"France", "Germany", "United States"}, {"", "", ""}},
    };
    for (const Case &c : cases) {
        MDSelection selection(c.kind);
        EXPECT_EQ(selection.key(), c.key);
        QStringList titles, stores;
        for (const MDSelection::Row &row : selection.rows(data.references())) {
            titles << row.title;
            stores << row.store;
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(stores, c.stores);
        // numberOfRows counts the same rows that rows returns.
        EXPECT_EQ(selection.numberOfRows(data.references()), c.titles.size());
    }
}

TEST_F(SelectionTest, UncheckingRemovesTheKeyAndNeverStoresFalse)
{
    MDSelection stores(Kind::Stores);
    // Ids are stored as text keys: France is 143442 and the United States 143441, both mapped to
    // true.
    stores.setSelected(kFrance, true);
    stores.setSelected(kUS, true);
    EXPECT_EQ(Settings::mapValue(QStringLiteral("Selected Stores")),
              (QVariantMap{{QStringLiteral("143442"), true}, {QStringLiteral("143441"), true}}));
    // Unchecking removes the key, so the map never holds a false value.
    stores.setSelected(kFrance, false);
    EXPECT_EQ(Settings::mapValue(QStringLiteral("Selected Stores")), (QVariantMap{{QStringLiteral("143441"), true}}));
    EXPECT_TRUE(stores.isSelected(kUS));
    EXPECT_FALSE(stores.isSelected(kFrance));

    // Written to disk at once: a fresh reader of the file sees it.
    QSettings file(QStringLiteral("Mardel"), QStringLiteral("Mardel"));
    // A separate QSettings on the same organisation and application opens the file anew, so this
    // shows the change was already written, not only held in memory.
    EXPECT_EQ(file.value(QStringLiteral("Selected Stores")).toMap().keys(), QStringList{QStringLiteral("143441")});
}

TEST_F(SelectionTest, AChangeKeepsWhatWasWrittenElsewhereMeanwhile)
{
    MDSelection apps(Kind::Apps);
    // The stored map now holds Puzzle, 400100, alone.
    apps.setSelected(kPuzzle, true);
    // Another program adds a product to the stored map; this table has not been refreshed.
    {
        QSettings other(QStringLiteral("Mardel"), QStringLiteral("Mardel"));
        other.setValue(QStringLiteral("Selected Apps"),
                       QVariantMap{{QStringLiteral("400100"), true}, {QStringLiteral("400200"), true}});
        other.sync();
    }
    // Unchecking Puzzle starts from the map in the file, which holds 400100 and 400200, so only
    // 400100 is removed and Atlas, 400200, survives.
    apps.setSelected(kPuzzle, false);
    EXPECT_EQ(Settings::mapValue(QStringLiteral("Selected Apps")), (QVariantMap{{QStringLiteral("400200"), true}}));
    EXPECT_TRUE(apps.isSelected(kAtlas));
}

TEST_F(SelectionTest, AProductGoneFromTheDataKeepsItsKey)
{
    // 999 matches no product in the data, yet it is stored with Puzzle.
    select(QStringLiteral("Selected Apps"), {kPuzzle, 999});
    MDSelection apps(Kind::Apps);
    apps.setSelected(kAtlas, true);
    // Selecting Atlas rewrites the map and keeps the unknown 999 key.
    EXPECT_TRUE(Settings::mapValue(QStringLiteral("Selected Apps")).contains(QStringLiteral("999")));
    // Rows come from the data alone: Atlas and Puzzle, and nothing for 999.
    EXPECT_EQ(apps.numberOfRows(data.references()), 2);
}
