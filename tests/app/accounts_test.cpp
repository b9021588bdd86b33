// The accounts table against the real keyring of the private test session: Apple ID and vendor
// in "Accounts", passwords only in the keyring.
// GLib's headers use "signals" as a field name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "apptestfixture.h"

#include "mdaccountscontroller.h"
#include "mdapikeyscontroller.h"
#include "prefswindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QProcess>
#include <QTableView>
#include <QToolButton>

namespace {

// The service attribute every password item of an Apple ID is filed under;
// KTKeychain::passwordForLabel is called with it and the Apple ID.
const QString kService = QStringLiteral("Mardel: iTunes Connect");

// How many items the keyring holds for the Apple ID, read with libsecret itself.
int keyringItems(const QString &appleId)
{
    // Built once; SECRET_SCHEMA_DONT_MATCH_NAME makes the search match on the three attributes
    // alone, whatever schema name the items were stored with.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.mardel.AppTestProbe";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {"generic", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    // The table owns its keys and values and frees them with g_free; g_strdup copies each UTF-8
    // string before its temporary QByteArray is destroyed.
    GHashTable *attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("service"), g_strdup(kService.toUtf8().constData()));
    g_hash_table_insert(attributes, g_strdup("account"), g_strdup(appleId.toUtf8().constData()));
    g_hash_table_insert(attributes, g_strdup("generic"), g_strdup("application password"));
    GError *error = nullptr;
    // SECRET_SEARCH_ALL returns every matching item, so a duplicate shows as a count above one.
    GList *found = secret_password_searchv_sync(&schema, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    // On a service error the test is marked failed and -1 is returned, which matches no expected
    // count.
    if (error) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return -1;
    }
    const int count = int(g_list_length(found));
    // Each found item carries a reference that is dropped along with the list.
    g_list_free_full(found, g_object_unref);
    return count;
}

QString settingsFileText()
{
    // Synced first so the file holds every value set so far; a file that cannot be opened gives an
    // empty string.
    Settings::sync();
    QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Mardel/Mardel.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void expectNoPasswordInSettings(const QString &password)
{
    // No stored account map may carry a password key.
    for (const QVariant &entry : Settings::listValue(QStringLiteral("Accounts")))
        EXPECT_FALSE(entry.toMap().contains(QStringLiteral("password")));
    EXPECT_FALSE(settingsFileText().contains(password));
    // The settings file stores lists of maps in binary form; look at the UTF-8 and UTF-16 bytes too.
    QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Mardel/Mardel.conf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_FALSE(raw.contains(password.toUtf8()));
    // Each UTF-16 unit is appended high byte first, the byte order searched for here in the raw
    // file.
    QByteArray utf16;
    for (QChar c : password) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xff));
    }
    EXPECT_FALSE(raw.contains(utf16));
}

} // namespace

// Runs each test with the preferences window open on the Apple ID pane, against the real keyring;
// tests are skipped when no Secret Service answers.
class AccountsTable : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (!keyringAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus (run under scripts/with-test-services)";
        // The preferences controller is built over the fixture's reference data, and accounts
        // points into it.
        prefs = std::make_unique<MDPrefsController>(data.references());
        accounts = prefs->accountsController();
        prefs->showWindow();
        prefs->selectPane(QStringLiteral("TOOLBAR_APPLEID"));
        accounts->refresh();
    }

    void TearDown() override
    {
        // The window and its controllers are destroyed before the base fixture tears down.
        prefs.reset();
        AppTest::TearDown();
    }

    QString appleId(const QString &name)
    {
        // The process ID keeps Apple IDs from different runs apart in the shared keyring.
        const QString id = QStringLiteral("%1-%2@example.com").arg(name).arg(::getpid());
        rememberKeychainAccount(id);
        return id;
    }

    // A new row with the Apple ID and a vendor number typed in: a stored account.
    int addRow(const QString &id)
    {
        // addAccount appends the row, so its index is the last one.
        accounts->addAccount();
        const int row = accounts->numberOfRows() - 1;
        // Moving away closes the editor, as a user would.
        accounts->tableView()->setCurrentIndex(QModelIndex());
        accounts->setObjectValue(id, QStringLiteral("id"), row);
        accounts->setObjectValue(QStringLiteral("800"), QStringLiteral("vendor"), row);
        return row;
    }

    QLineEdit *openEditor() const
    {
        // The editor of a cell is a QLineEdit inside the viewport; the first visible one is
        // returned, or nullptr when no cell is being edited.
        for (QLineEdit *line : accounts->tableView()->viewport()->findChildren<QLineEdit *>()) {
            if (line->isVisible())
                return line;
        }
        return nullptr;
    }

    void selectRow(int row)
    {
        // Clearing first leaves only this row selected, which is the row removeAccount and the
        // delete button act on.
        accounts->tableView()->selectionModel()->clearSelection();
        accounts->tableView()->selectRow(row);
    }

    std::unique_ptr<MDPrefsController> prefs;
    // Owned by prefs and valid only while prefs lives.
    MDAccountsController *accounts = nullptr;
};

// A new row says what goes in it but holds nothing: it is stored once it has an Apple ID and a
// vendor number, and never with the placeholder texts.
TEST_F(AccountsTable, NewAccountIsStoredOnceItHasAnAppleIdAndAVendor)
{
    accounts->addAccount();

    ASSERT_EQ(accounts->numberOfRows(), 1);
    // isNewRow marks a row that has not been stored yet.
    EXPECT_TRUE(accounts->isNewRow(0));
    EXPECT_EQ(accounts->objectValue(QStringLiteral("id"), 0), QString());
    EXPECT_EQ(accounts->objectValue(QStringLiteral("vendor"), 0), QString());
    EXPECT_EQ(accounts->objectValue(QStringLiteral("other"), 0), QString());
    // Empty cells display their column's name as text while objectValue stays empty.
    EXPECT_EQ(accounts->data(accounts->index(0, 0)).toString(), QStringLiteral("Apple ID"));
    EXPECT_EQ(accounts->data(accounts->index(0, 1)).toString(), QStringLiteral("Vendor ID"));
    // No password before there is an Apple ID to keep it under.
    EXPECT_FALSE(accounts->flags(accounts->index(0, 2)) & Qt::ItemIsEditable);

    // addAccount leaves the new row's Apple ID cell open for typing.
    QLineEdit *editor = openEditor();
    ASSERT_NE(editor, nullptr) << "the Apple ID cell of the new row is not being edited";
    EXPECT_EQ(editor->text(), QString());
    EXPECT_EQ(editor->placeholderText(), QStringLiteral("Apple ID"));
    EXPECT_EQ(accounts->tableView()->currentIndex(), accounts->index(0, 0));
    // Nothing reaches the settings before the row is complete.
    EXPECT_FALSE(Settings::contains(QStringLiteral("Accounts")));

    const QString id = appleId(QStringLiteral("new"));
    editor->setText(id);
    // Moving the current index commits the editor's text, as leaving the cell would.
    accounts->tableView()->setCurrentIndex(accounts->index(0, 1));
    EXPECT_EQ(accounts->objectValue(QStringLiteral("id"), 0), id);
    EXPECT_TRUE(MDAccounts::list().isEmpty()) << "stored without a vendor number";

    // The vendor completes the row: it stops being new and is stored with exactly the id and
    // vendor keys, no password.
    accounts->setData(accounts->index(0, 1), QStringLiteral("85012345"));
    EXPECT_FALSE(accounts->isNewRow(0));
    const QVariantList stored = Settings::listValue(QStringLiteral("Accounts"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().toMap(), (QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("vendor"), QStringLiteral("85012345")}}));
}

// "+" then Escape, or a new row left unfinished when the pane closes, stores nothing: no
// "Apple ID / Vendor ID" account for downloads and mardel-cli account list to trip over, and no
// password left behind for it. One stored so by earlier versions is taken out.
TEST_F(AccountsTable, AnAbandonedNewRowLeavesNothing)
{
    // Each case leaves a new row a different way; the loop then checks nothing was stored and
    // reopens the pane for the next case.
    struct Case
    {
        const char *what;
        std::function<void()> leave;
    };
    const QList<Case> cases = {
        {"plus then Escape",
         [this] {
             accounts->addAccount();
             QLineEdit *editor = openEditor();
             ASSERT_NE(editor, nullptr);
             // Escape in the new row's editor also closes the preferences window, as the next line
             // checks.
             QTest::keyClick(editor, Qt::Key_Escape);
             EXPECT_FALSE(prefs->window()->isVisible());
         }},
        {"Apple ID and password typed, window closed",
         [this] {
             accounts->addAccount();
             accounts->tableView()->setCurrentIndex(QModelIndex());
             const QString id = appleId(QStringLiteral("abandoned"));
             accounts->setObjectValue(id, QStringLiteral("id"), 0);
             accounts->setObjectValue(QStringLiteral("typed secret"), QStringLiteral("password"), 0);
             // The typed password is in the keyring at once, under the typed Apple ID, though the
             // row was never stored.
             EXPECT_EQ(keyringItems(id), 1);
             prefs->window()->close();
             EXPECT_EQ(keyringItems(id), 0) << "the abandoned row's password stays behind";
         }},
        {"another pane chosen",
         [this] {
             accounts->addAccount();
             accounts->tableView()->setCurrentIndex(QModelIndex());
             // Only a vendor is typed before the pane is switched away.
             accounts->setObjectValue(QStringLiteral("85012345"), QStringLiteral("vendor"), 0);
             prefs->selectPane(QStringLiteral("TOOLBAR_GENERAL"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.leave();
        EXPECT_EQ(accounts->numberOfRows(), 0);
        EXPECT_TRUE(Settings::listValue(QStringLiteral("Accounts")).isEmpty());
        EXPECT_TRUE(MDAccounts::list().isEmpty());
        // Reopening and refreshing must not bring the abandoned row back, and it readies the pane
        // for the next case.
        prefs->showWindow();
        prefs->selectPane(QStringLiteral("TOOLBAR_APPLEID"));
        accounts->refresh();
        EXPECT_EQ(accounts->numberOfRows(), 0);
    }

    // An account stored with the placeholder texts as its values is dropped on refresh.
    Settings::setValue(QStringLiteral("Accounts"),
                       QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("Apple ID")}, {QStringLiteral("vendor"), QStringLiteral("Vendor ID")}}});
    accounts->refresh();
    EXPECT_EQ(accounts->numberOfRows(), 0);
    EXPECT_TRUE(MDAccounts::list().isEmpty());
}

TEST_F(AccountsTable, PasswordsGoToOneKeyringItemAndReadBackWhole)
{
    // ASCII, accented Latin, several scripts with an emoji outside the basic plane, and a
    // 300-character password.
    const QStringList passwords = {
        QStringLiteral("plain-ascii"),
        QStringLiteral("pässwörd ünïcödé"),
        QStringLiteral("パスワード-密码-пароль-🔑"),
        QString(300, QChar(u'é')),
    };
    int n = 0;
    for (const QString &password : passwords) {
        SCOPED_TRACE(password.left(20).toStdString());
        // A distinct Apple ID per password keeps their keyring items apart.
        const QString id = appleId(QStringLiteral("pw%1").arg(n++));
        const int row = addRow(id);

        // The first value creates the item; the second must replace it.
        accounts->setObjectValue(QStringLiteral("first value"), QStringLiteral("password"), row);
        EXPECT_EQ(keyringItems(id), 1);
        accounts->setObjectValue(password, QStringLiteral("password"), row);
        EXPECT_EQ(keyringItems(id), 1) << "a second entry must change the item, not add one";
        EXPECT_EQ(KTKeychain::passwordForLabel(kService, id), password);

        // The cell shows bullets, never the characters.
        const QString shown = accounts->data(accounts->index(row, 2)).toString();
        // size() counts UTF-16 units, so the key emoji, a surrogate pair, shows as two bullets.
        EXPECT_EQ(shown, QString(password.size(), QChar(0x2022)));
        // The edit role returns the whole password.
        EXPECT_EQ(accounts->data(accounts->index(row, 2), Qt::EditRole).toString(), password);

        expectNoPasswordInSettings(password);
        // After refresh the password still reads back whole, while the settings hold none of it.
        accounts->refresh();
        EXPECT_EQ(accounts->objectValue(QStringLiteral("password"), row), password);
    }
}

TEST_F(AccountsTable, EmptyAppleIdEditIsIgnored)
{
    const QString id = appleId(QStringLiteral("keep"));
    const int row = addRow(id);

    // An empty Apple ID is refused: both the row and the stored entry keep the old ID.
    accounts->setData(accounts->index(row, 0), QString());
    EXPECT_EQ(accounts->objectValue(QStringLiteral("id"), row), id);
    EXPECT_EQ(Settings::listValue(QStringLiteral("Accounts")).at(row).toMap().value(QStringLiteral("id")).toString(), id);
}

TEST_F(AccountsTable, EditingTheAppleIdCarriesTheStoredPasswordOver)
{
    const QString before = appleId(QStringLiteral("before"));
    const QString after = appleId(QStringLiteral("after"));
    const int row = addRow(before);
    accounts->setObjectValue(QStringLiteral("kept secret"), QStringLiteral("password"), row);
    ASSERT_EQ(keyringItems(before), 1);

    // Renaming moves the keyring item to the new Apple ID rather than copying it.
    accounts->setObjectValue(after, QStringLiteral("id"), row);

    EXPECT_EQ(keyringItems(before), 0) << "no orphaned secret under the former Apple ID";
    EXPECT_EQ(keyringItems(after), 1);
    EXPECT_EQ(KTKeychain::passwordForLabel(kService, after), QStringLiteral("kept secret"));
    EXPECT_EQ(accounts->objectValue(QStringLiteral("password"), row), QStringLiteral("kept secret"));
    // After refresh the stored ID and the keyring agree with what the row showed.
    accounts->refresh();
    EXPECT_EQ(accounts->objectValue(QStringLiteral("id"), row), after);
    EXPECT_EQ(accounts->objectValue(QStringLiteral("password"), row), QStringLiteral("kept secret"));

    // Without a stored password nothing is created under the new Apple ID.
    const QString bare = appleId(QStringLiteral("bare"));
    const QString renamed = appleId(QStringLiteral("renamed"));
    const int other = addRow(bare);
    // A rename without a stored password creates no item under the new ID.
    accounts->setObjectValue(renamed, QStringLiteral("id"), other);
    EXPECT_EQ(keyringItems(renamed), 0);
    EXPECT_EQ(accounts->objectValue(QStringLiteral("password"), other), QString());
    // The carried password never appears in the settings.
    expectNoPasswordInSettings(QStringLiteral("kept secret"));
}

// Two accounts of one Apple ID would share one keyring item, so a rename onto another
// account's Apple ID would replace that account's password: it is refused, and so is a second
// new row while the first is unfinished (the user is taken back to it).
TEST_F(AccountsTable, RenameOrAddOntoAnotherAccountsAppleIdIsRefused)
{
    const QString first = appleId(QStringLiteral("taken-a"));
    const QString second = appleId(QStringLiteral("taken-b"));
    const int firstRow = addRow(first);
    accounts->setObjectValue(QStringLiteral("first secret"), QStringLiteral("password"), firstRow);
    const int secondRow = addRow(second);
    accounts->setObjectValue(QStringLiteral("second secret"), QStringLiteral("password"), secondRow);

    // Renaming the second account onto the first's Apple ID is refused: both IDs, both passwords
    // and both item counts stay, and the notice names the taken ID.
    accounts->setData(accounts->index(secondRow, 0), first);

    EXPECT_EQ(accounts->objectValue(QStringLiteral("id"), secondRow), second);
    EXPECT_EQ(KTKeychain::passwordForLabel(kService, first), QStringLiteral("first secret"));
    EXPECT_EQ(KTKeychain::passwordForLabel(kService, second), QStringLiteral("second secret"));
    EXPECT_EQ(keyringItems(first), 1);
    EXPECT_EQ(keyringItems(second), 1);
    EXPECT_FALSE(accounts->noticeLabel()->isHidden());
    EXPECT_TRUE(accounts->noticeLabel()->text().contains(QStringLiteral("Another account already has the Apple ID %1").arg(first)))
        << accounts->noticeLabel()->text().toStdString();
    accounts->refresh();
    EXPECT_EQ(accounts->objectValue(QStringLiteral("id"), secondRow), second);
    EXPECT_EQ(accounts->objectValue(QStringLiteral("password"), firstRow), QStringLiteral("first secret"));

    // A third row is added and left without a current cell; the next addAccount is refused and
    // puts the current index back on that row's Apple ID cell.
    accounts->addAccount();
    ASSERT_EQ(accounts->numberOfRows(), 3);
    accounts->tableView()->setCurrentIndex(QModelIndex());
    accounts->addAccount();
    EXPECT_EQ(accounts->numberOfRows(), 3);
    EXPECT_TRUE(accounts->noticeLabel()->text().contains(QStringLiteral("Apple ID")));
    EXPECT_EQ(accounts->tableView()->currentIndex(), accounts->index(2, 0));
    // Only the two finished accounts are stored.
    EXPECT_EQ(Settings::listValue(QStringLiteral("Accounts")).size(), 2);
}

TEST_F(AccountsTable, RemovingAnAccountRemovesItsKeyringItem)
{
    const QString withPassword = appleId(QStringLiteral("remove-a"));
    const QString without = appleId(QStringLiteral("remove-b"));
    const int first = addRow(withPassword);
    accounts->setObjectValue(QStringLiteral("to be removed"), QStringLiteral("password"), first);
    addRow(without);
    accounts->refresh();
    // After refresh nothing is selected, so the delete button is disabled.
    EXPECT_FALSE(accounts->deleteButton()->isEnabled());

    // Without a selection the button does nothing.
    accounts->removeAccount();
    EXPECT_EQ(accounts->numberOfRows(), 2);

    selectRow(0);
    EXPECT_TRUE(accounts->deleteButton()->isEnabled());
    // Clicking removes the selected account and its keyring item; the remaining account moves to
    // row 0.
    accounts->deleteButton()->click();
    EXPECT_EQ(keyringItems(withPassword), 0);
    ASSERT_EQ(accounts->numberOfRows(), 1);
    EXPECT_EQ(accounts->objectValue(QStringLiteral("id"), 0), without);

    selectRow(0);
    // An account without a password is removed the same way, leaving the stored list empty.
    accounts->removeAccount();
    EXPECT_EQ(accounts->numberOfRows(), 0);
    EXPECT_TRUE(Settings::listValue(QStringLiteral("Accounts")).isEmpty());
}

TEST_F(AccountsTable, PasswordFoundInTheSettingsIsTakenOut)
{
    const QString id = appleId(QStringLiteral("handmade"));
    Settings::setValue(QStringLiteral("Accounts"),
                       QVariantList{QVariantMap{{QStringLiteral("id"), id},
                                                {QStringLiteral("vendor"), QStringLiteral("8")},
                                                {QStringLiteral("password"), QStringLiteral("hand-written")}}});
    // refresh drops the hand-written password from the settings without putting it in the keyring,
    // so the row shows none.
    accounts->refresh();
    EXPECT_EQ(accounts->objectValue(QStringLiteral("password"), 0), QString());
    expectNoPasswordInSettings(QStringLiteral("hand-written"));
}

// Run without a Secret Service (a child of this test program on a bus that does not exist).
TEST(AccountsWithoutKeyring, PaneSaysPasswordsCannotBeStored)
{
    // With a keyring present the test reruns itself in a child process whose session bus address
    // names a socket that does not exist in the test home, so only the child runs the checks
    // below.
    if (KTKeychain::isAvailable()) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=%1/no-bus-here").arg(TestHome::root()));
        env.remove(QStringLiteral("DISPLAY"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AccountsWithoutKeyring.PaneSaysPasswordsCannotBeStored")});
        // Waits up to two minutes; the child must exit with 0, pass this one test and not skip it.
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QLatin1String("SKIPPED"))) << output.toStdString();
        return;
    }

    // In the child: a fresh home, then one stored account for the pane to show.
    Database::close();
    TestHome::reset();
    const MDReferenceData references;
    MDPrefsController prefs(references);
    MDAccountsController *accounts = prefs.accountsController();
    Settings::setValue(QStringLiteral("Accounts"),
                       QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("someone@example.com")},
                                                {QStringLiteral("vendor"), QStringLiteral("8")}}});
    prefs.showWindow();
    prefs.selectPane(QStringLiteral("TOOLBAR_APPLEID"));
    accounts->refresh();

    EXPECT_FALSE(accounts->isKeychainAvailable());
    EXPECT_TRUE(accounts->noticeLabel()->isVisible());
    EXPECT_TRUE(accounts->noticeLabel()->text().contains(QLatin1String("Passwords cannot be stored on this desktop")))
        << accounts->noticeLabel()->text().toStdString();
    // A password typed here could only be kept in memory, so the cell cannot be edited.
    EXPECT_FALSE(accounts->flags(accounts->index(0, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(accounts->flags(accounts->index(0, 0)).testFlag(Qt::ItemIsEditable));
    // A password set anyway is neither kept in the row nor written to the settings.
    accounts->setObjectValue(QStringLiteral("nowhere"), QStringLiteral("password"), 0);
    EXPECT_EQ(accounts->objectValue(QStringLiteral("password"), 0), QString());
    expectNoPasswordInSettings(QStringLiteral("nowhere"));
}

namespace {

// A fresh private key in PKCS#8 PEM, made with OpenSSL: "P-256" is what App Store Connect hands
// out; "P-384" is a key of the wrong curve.
QByteArray generatePkcs8(const char *curve)
{
    // EVP_EC_gen makes a key on the named curve; a failed generation gives an empty result.
    EVP_PKEY *key = EVP_EC_gen(curve);
    if (!key)
        return QByteArray();
    BIO *bio = BIO_new(BIO_s_mem());
    // Written with no cipher and no passphrase, so the PEM is unencrypted.
    PEM_write_bio_PKCS8PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    // The memory BIO's data is not null-terminated, so its length is taken with it, and the
    // QByteArray copies the bytes before the BIO is freed.
    const long length = BIO_get_mem_data(bio, &data);
    const QByteArray pem(data, qsizetype(length));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

} // namespace

// Adds API-key accounts to the accounts fixture; each test uses a key ID made from the process ID
// and removes that account afterwards.
class ApiKeyAccountsPane : public AccountsTable
{
protected:
    void SetUp() override
    {
        AccountsTable::SetUp();
        // A skipped base setup leaves nothing to prepare here.
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_dir.isValid());
        m_keyId = QStringLiteral("K%1").arg(::getpid());
    }
    void TearDown() override
    {
        // The key ID is empty when setup stopped early, and then nothing is removed.
        if (!m_keyId.isEmpty())
            MDApiKeyAccounts::remove(m_keyId);
        AccountsTable::TearDown();
    }
    // Writes the PEM into the temporary folder and returns the path even when the write fails;
    // that failure is recorded.
    QString writeKey(const QByteArray &pem, const QString &name = QStringLiteral("AuthKey.p8"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pem);
        return path;
    }
    QStringList listedRow(int row) const
    {
        QStringList cells;
        const QTreeWidgetItem *item = accounts->apiKeys()->view()->topLevelItem(row);
        for (int column = 0; item && column < item->columnCount(); ++column)
            cells << item->text(column);
        return cells;
    }

    QTemporaryDir m_dir;
    QString m_keyId;
};

TEST_F(ApiKeyAccountsPane, AddedKeyGoesOnlyToTheKeyringAndIsListedWithItsKind)
{
    // P-256 is the curve the pane accepts.
    const QByteArray pem = generatePkcs8("P-256");
    ASSERT_FALSE(pem.isEmpty());
    const MDApiKeyAccount account{QStringLiteral("57246542-96fe-1a63-e053-0824d011072a"), m_keyId,
                                  QStringLiteral("85012345")};
    ASSERT_TRUE(accounts->apiKeys()->addAccount(account, writeKey(pem))) << accounts->noticeText().toStdString();

    EXPECT_EQ(accounts->apiKeys()->view()->topLevelItemCount(), 1);
    EXPECT_EQ(listedRow(0), (QStringList{"API key", m_keyId, account.issuerId, "85012345"}));
    EXPECT_EQ(MDApiKeyAccounts::privateKey(m_keyId), pem);
    // Neither the settings nor the pane hold the key.
    const QByteArray body = pem.split('\n').value(1);
    EXPECT_FALSE(settingsFileText().contains(QString::fromLatin1(body)));
    for (const QLabel *label : accounts->view()->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QString::fromLatin1(body)));

    // A new window lists it again; removing it takes the keyring item too.
    accounts->refresh();
    EXPECT_EQ(accounts->apiKeys()->view()->topLevelItemCount(), 1);
    // The remove button acts on the current item, so one is made current first.
    accounts->apiKeys()->view()->setCurrentItem(accounts->apiKeys()->view()->topLevelItem(0));
    ASSERT_TRUE(accounts->apiKeys()->removeButton()->isEnabled());
    accounts->apiKeys()->removeButton()->click();
    EXPECT_EQ(accounts->apiKeys()->view()->topLevelItemCount(), 0);
    EXPECT_FALSE(MDApiKeyAccounts::hasPrivateKey(m_keyId));
    EXPECT_TRUE(MDApiKeyAccounts::accounts().isEmpty());
}

TEST_F(ApiKeyAccountsPane, RefusedKeysStoreNothingAndSayWhy)
{
    // An empty fileName means no file is given; a fileName with an empty pem names a file that is
    // never written.
    struct Case
    {
        const char *what;
        MDApiKeyAccount account;
        QByteArray pem;      // written to the key file unless fileName is empty
        QString fileName;
        QString says;        // a piece of the notice
    };
    const QString issuer = QStringLiteral("57246542-96fe-1a63-e053-0824d011072a");
    const QList<Case> cases = {
        {"no file chosen", {issuer, m_keyId, "85012345"}, {}, {}, "Choose the private key file"},
        {"missing file", {issuer, m_keyId, "85012345"}, {}, "gone.p8", "cannot be read"},
        {"not a key", {issuer, m_keyId, "85012345"}, "hello", "text.p8", "not usable"},
        {"wrong curve", {issuer, m_keyId, "85012345"}, generatePkcs8("P-384"), "p384.p8", "not usable"},
        {"bad key ID", {issuer, "K 1'; --", "85012345"}, generatePkcs8("P-256"), "ok.p8", "key ID"},
        {"bad vendor", {issuer, m_keyId, "850/123"}, generatePkcs8("P-256"), "ok2.p8", "vendor number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString path;
        if (!c.fileName.isEmpty())
            path = c.pem.isEmpty() ? m_dir.filePath(c.fileName) : writeKey(c.pem, c.fileName);
        EXPECT_FALSE(accounts->apiKeys()->addAccount(c.account, path));
        EXPECT_TRUE(accounts->noticeText().contains(c.says)) << accounts->noticeText().toStdString();
        // Each refused key leaves no account, no listed row and no keyring item.
        EXPECT_TRUE(MDApiKeyAccounts::accounts().isEmpty());
        EXPECT_EQ(accounts->apiKeys()->view()->topLevelItemCount(), 0);
        EXPECT_FALSE(MDApiKeyAccounts::hasPrivateKey(m_keyId));
    }
}

TEST_F(ApiKeyAccountsPane, TheDialogKeepsWhatWasTypedWhenTheKeyIsRefused)
{
    // The Add button opens a dialog found by object name, and its fields are filled by name.
    accounts->apiKeys()->addButton()->click();
    auto *dialog = accounts->view()->findChild<QDialog *>(QStringLiteral("addKeyDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("issuerField"))->setText(QStringLiteral("57246542-96fe"));
    dialog->findChild<QLineEdit *>(QStringLiteral("keyIdField"))->setText(m_keyId);
    dialog->findChild<QLineEdit *>(QStringLiteral("vendorField"))->setText(QStringLiteral("85012345"));
    auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("keyFileField"));
    // Every field's label is its buddy's, so its mnemonic works and no "&" shows.
    for (QLineEdit *field : dialog->findChildren<QLineEdit *>()) {
        // A field passes when any label in the dialog has it as buddy.
        bool labelled = false;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            labelled = labelled || label->buddy() == field;
        EXPECT_TRUE(labelled) << field->objectName().toStdString();
    }
    // A file that is not a key: Ok keeps the dialog open and fills its error label, with the typed
    // fields left in place.
    file->setText(writeKey("not a key", QStringLiteral("bad.p8")));
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("addKeyError"))->text().isEmpty());

    // A valid key in the same dialog is then accepted and stored.
    file->setText(writeKey(generatePkcs8("P-256"), QStringLiteral("good.p8")));
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(accounts->apiKeys()->view()->topLevelItemCount(), 1);
    EXPECT_TRUE(MDApiKeyAccounts::hasPrivateKey(m_keyId));
}
