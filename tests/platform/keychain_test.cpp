// GLib's headers use "signals" as a field name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "platform/ktkeychain.h"
#include "platform/settings.h"
#include "testhome.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Two accounts let tests check that items sharing a label but not an account stay apart; clear()
// removes items for both.
const QString kAccountA = QStringLiteral("first@example.com");
const QString kAccountB = QStringLiteral("second@example.com");

// What the keyring holds, read with libsecret directly rather than through the class under test.
struct StoredItem
{
    // The item's label as libsecret reports it, or an empty string when it has none.
    std::string label;
    // Every attribute stored on the item, which can include more than the three that the search
    // asked for.
    std::map<std::string, std::string> attributes;
};

// Both schemas are built once, in a static array, so the pointers handed to libsecret stay valid
// for the whole run. Each schema has the same three attributes and SECRET_SCHEMA_DONT_MATCH_NAME,
// so a search through either one finds items of any schema name. Only the name written when
// storing differs. Any name other than "org.mardel.TestProbe" selects the second schema.
const SecretSchema *searchSchema(const char *name = "org.mardel.TestProbe")
{
    static SecretSchema schemas[2];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 2; ++i) {
            // Zeroing the struct first leaves all later attribute slots empty, which ends
            // libsecret's attribute list after the three set here.
            schemas[i] = SecretSchema{};
            schemas[i].name = i == 0 ? "org.mardel.TestProbe" : "org.example.OtherProgram";
            schemas[i].flags = SECRET_SCHEMA_DONT_MATCH_NAME;
            schemas[i].attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
            schemas[i].attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
            schemas[i].attributes[2] = {"generic", SECRET_SCHEMA_ATTRIBUTE_STRING};
        }
        made = true;
    }
    return std::string(name) == "org.mardel.TestProbe" ? &schemas[0] : &schemas[1];
}

// Returns a new table that owns copies of its keys and values and frees them with g_free; the
// caller must unref it. The "generic" value has to equal what the class under test stores, since a
// search matches on all three attributes.
GHashTable *attributesFor(const QString &label, const QString &account)
{
    GHashTable *table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("service"), g_strdup(label.toUtf8().constData()));
    g_hash_table_insert(table, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    g_hash_table_insert(table, g_strdup("generic"), g_strdup("application password"));
    return table;
}

std::vector<StoredItem> storedItems(const QString &label, const QString &account)
{
    GHashTable *attributes = attributesFor(label, account);
    GError *error = nullptr;
    // SECRET_SEARCH_ALL returns every matching item, not just the first one, so a duplicate shows
    // up as a second entry; tests rely on this to count items.
    GList *found = secret_password_searchv_sync(searchSchema(), attributes, SECRET_SEARCH_ALL,
                                                nullptr, &error);
    g_hash_table_unref(attributes);
    std::vector<StoredItem> items;
    // A failed search marks the test as failed but lets it go on; the empty result then also makes
    // any size check fail.
    if (error) {
        ADD_FAILURE() << "search failed: " << error->message;
        g_error_free(error);
        return items;
    }
    for (GList *l = found; l; l = l->next) {
        auto *retrievable = static_cast<SecretRetrievable *>(l->data);
        StoredItem item;
        // The label copy is freed once it has been copied, and a null label becomes an empty
        // string.
        gchar *itemLabel = secret_retrievable_get_label(retrievable);
        item.label = itemLabel ? itemLabel : "";
        g_free(itemLabel);
        // libsecret hands back a table reference that belongs to the caller, so it is unreffed
        // once its pairs are copied into the map.
        GHashTable *attrs = secret_retrievable_get_attributes(retrievable);
        GHashTableIter iter;
        gpointer key, value;
        g_hash_table_iter_init(&iter, attrs);
        while (g_hash_table_iter_next(&iter, &key, &value))
            item.attributes[static_cast<const char *>(key)] = static_cast<const char *>(value);
        g_hash_table_unref(attrs);
        items.push_back(item);
    }
    // Each list element holds a reference to its item; g_list_free_full drops those references and
    // then frees the list.
    g_list_free_full(found, g_object_unref);
    return items;
}

// An item written by another program with the same attributes, which a plain store would not
// replace (its schema name differs).
void storeForeignItem(const QString &label, const QString &account, const char *password)
{
    // The item is stored in the default collection under the other schema's name. The keyring then
    // holds a second item whose three test attributes equal those of the item the class wrote.
    GHashTable *attributes = attributesFor(label, account);
    GError *error = nullptr;
    secret_password_storev_sync(searchSchema("org.example.OtherProgram"), attributes,
                                SECRET_COLLECTION_DEFAULT, "foreign", password, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        ADD_FAILURE() << "store failed: " << error->message;
        g_error_free(error);
    }
}

// These tests write to the keyring, so they run only inside scripts/with-test-services, whose
// throwaway keyring is never the user's own.
class KeychainTest : public ::testing::Test
{
protected:
    // Skips come first: without the test-service marker, and then without a Secret Service.
    // m_label is set only after both checks pass, so a skipped test leaves it empty.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("MARDEL_TEST_SERVICES_DIR"))
            GTEST_SKIP() << "Keychain tests run only under scripts/with-test-services, "
                            "so that they never touch your own keyring";
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "No Secret Service on the session bus: "
                         << KTKeychain::lastError().toStdString();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Naming the label after the current test gives each test its own items, e.g. "Mardel
        // Test: AddingTwiceKeepsOneItem", so leftovers from one test never meet another.
        m_label = QStringLiteral("Mardel Test: %1").arg(QString::fromLatin1(info->name()));
        // Clearing before the test removes items left by an earlier run that stopped before
        // reaching TearDown.
        clear();
    }
    void TearDown() override
    {
        // An empty label means SetUp skipped before choosing one, so this test wrote nothing that
        // needs removing.
        if (!m_label.isEmpty())
            clear();
    }
    void clear()
    {
        // Deleting is repeated until it reports that nothing was removed, so duplicate items under
        // one label and account all go. Only m_label is cleared; a test that uses another label
        // must delete those items itself.
        for (const QString &account : {kAccountA, kAccountB})
            while (KTKeychain::deleteKeychainPasswordForLabel(m_label, account)) {
            }
    }

    QString m_label;
};

TEST_F(KeychainTest, AddReadChangeDelete)
{
    // Before anything is added, the item must not exist and the read must come back empty rather
    // than fail loudly.
    EXPECT_FALSE(KTKeychain::keychainExistsWithLabel(m_label, kAccountA));
    EXPECT_TRUE(KTKeychain::passwordForLabel(m_label, kAccountA).isEmpty());

    ASSERT_TRUE(KTKeychain::addKeychainPassword(QStringLiteral("first secret"), m_label, kAccountA))
        << KTKeychain::lastError().toStdString();
    // A successful add must leave no error text behind.
    EXPECT_TRUE(KTKeychain::lastError().isEmpty());
    EXPECT_TRUE(KTKeychain::keychainExistsWithLabel(m_label, kAccountA));
    EXPECT_EQ(KTKeychain::passwordForLabel(m_label, kAccountA), QStringLiteral("first secret"));

    ASSERT_TRUE(KTKeychain::modifyKeychainPassword(QStringLiteral("second secret"), m_label, kAccountA));
    EXPECT_EQ(KTKeychain::passwordForLabel(m_label, kAccountA), QStringLiteral("second secret"));
    // Changing the password must update the existing item, not add a second one beside it.
    EXPECT_EQ(storedItems(m_label, kAccountA).size(), 1u);

    EXPECT_TRUE(KTKeychain::deleteKeychainPasswordForLabel(m_label, kAccountA));
    EXPECT_FALSE(KTKeychain::keychainExistsWithLabel(m_label, kAccountA));
    EXPECT_TRUE(KTKeychain::passwordForLabel(m_label, kAccountA).isEmpty());
    // A second delete finds nothing left to remove and reports false.
    EXPECT_FALSE(KTKeychain::deleteKeychainPasswordForLabel(m_label, kAccountA));
}

// Other keyring tools find the item by the documented attributes and show the label.
TEST_F(KeychainTest, ItemCarriesLabelAndAttributes)
{
    ASSERT_TRUE(KTKeychain::addKeychainPassword(QStringLiteral("pw"), m_label, kAccountA));
    // The item is read through libsecret rather than KTKeychain, so the check sees what other
    // keyring tools see.
    const auto items = storedItems(m_label, kAccountA);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, m_label.toStdString());
    EXPECT_EQ(items[0].attributes.at("service"), m_label.toStdString());
    EXPECT_EQ(items[0].attributes.at("account"), kAccountA.toStdString());
    EXPECT_EQ(items[0].attributes.at("generic"), "application password");
}

// Entering the password again for the same account never makes a second item.
TEST_F(KeychainTest, AddingTwiceKeepsOneItem)
{
    ASSERT_TRUE(KTKeychain::addKeychainPassword(QStringLiteral("one"), m_label, kAccountA));
    ASSERT_TRUE(KTKeychain::addKeychainPassword(QStringLiteral("two"), m_label, kAccountA));
    // The second add must replace the first item's secret rather than create another item with the
    // same attributes.
    EXPECT_EQ(storedItems(m_label, kAccountA).size(), 1u);
    EXPECT_EQ(KTKeychain::passwordForLabel(m_label, kAccountA), QStringLiteral("two"));
}

TEST_F(KeychainTest, ModifyWithoutItemFailsAndCreatesNothing)
{
    // Modifying requires an existing item; when there is none, it must fail without creating one.
    EXPECT_FALSE(KTKeychain::modifyKeychainPassword(QStringLiteral("pw"), m_label, kAccountA));
    EXPECT_FALSE(KTKeychain::keychainExistsWithLabel(m_label, kAccountA));
}

TEST_F(KeychainTest, PasswordsComeBackUnchanged)
{
    // The cases cover non-ASCII characters, including one outside the Basic Multilingual Plane,
    // surrounding spaces, quoting and escape characters, control characters, and 1023 ASCII
    // characters. That last case is exactly the byte limit that a read returns in full.
    const QString cases[] = {
        QStringLiteral("pässwörd-密码-🔑"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("quote\" apostrophe' backslash\\ percent% amp&"),
        QStringLiteral("line\nbreak\ttab"),
        QString(1023, QLatin1Char('x')),
    };
    for (const QString &password : cases) {
        // Tracing only the first 40 characters names the failing case without printing the whole
        // long password.
        SCOPED_TRACE(password.left(40).toStdString());
        // All cases share one label and account, so each add replaces the item from the case
        // before.
        ASSERT_TRUE(KTKeychain::addKeychainPassword(password, m_label, kAccountA));
        EXPECT_EQ(KTKeychain::passwordForLabel(m_label, kAccountA), password);
    }
}

TEST_F(KeychainTest, AccountsAndLabelsAreIndependent)
{
    // clear() does not know this label, so the test deletes its item at the end.
    const QString otherLabel = m_label + QStringLiteral(" other");
    ASSERT_TRUE(KTKeychain::addKeychainPassword(QStringLiteral("a"), m_label, kAccountA));
    ASSERT_TRUE(KTKeychain::addKeychainPassword(QStringLiteral("b"), m_label, kAccountB));
    ASSERT_TRUE(KTKeychain::addKeychainPassword(QStringLiteral("c"), otherLabel, kAccountA));

    ASSERT_TRUE(KTKeychain::modifyKeychainPassword(QStringLiteral("a2"), m_label, kAccountA));
    // Changing account A and deleting account B under m_label must leave the item under otherLabel
    // untouched.
    ASSERT_TRUE(KTKeychain::deleteKeychainPasswordForLabel(m_label, kAccountB));

    EXPECT_EQ(KTKeychain::passwordForLabel(m_label, kAccountA), QStringLiteral("a2"));
    EXPECT_FALSE(KTKeychain::keychainExistsWithLabel(m_label, kAccountB));
    EXPECT_EQ(KTKeychain::passwordForLabel(otherLabel, kAccountA), QStringLiteral("c"));
    EXPECT_TRUE(KTKeychain::deleteKeychainPasswordForLabel(otherLabel, kAccountA));
}

// Removing an account leaves nothing behind, even when another program added a twin item.
TEST_F(KeychainTest, DeleteRemovesEveryMatchingItem)
{
    ASSERT_TRUE(KTKeychain::addKeychainPassword(QStringLiteral("ours"), m_label, kAccountA));
    storeForeignItem(m_label, kAccountA, "theirs");
    // Two items exist because the other schema name makes libsecret treat the foreign item as
    // separate rather than replacing it.
    ASSERT_EQ(storedItems(m_label, kAccountA).size(), 2u);

    // One delete call must report success and remove both items: the class's own and the foreign
    // twin.
    EXPECT_TRUE(KTKeychain::deleteKeychainPasswordForLabel(m_label, kAccountA));
    EXPECT_TRUE(storedItems(m_label, kAccountA).empty());
    EXPECT_FALSE(KTKeychain::keychainExistsWithLabel(m_label, kAccountA));
}

// Only the first 1023 bytes of an item are read, and never half a character.
TEST_F(KeychainTest, ReadIsCappedAtWholeCharacters)
{
    const QString a1022(1022, QLatin1Char('a'));
    struct Case
    {
        QString stored;
        QString read;
    };
    // Each stored string is ASCII except for its last character, so its UTF-8 length is easy to
    // trace. 1022 'a' plus € (3 bytes) spans bytes 1023 to 1025, which passes the limit, so € is
    // dropped whole. 1020 'a' plus € ends exactly at byte 1023 and is kept. 1021 'a' plus the
    // 4-byte emoji spans bytes 1022 to 1025 and is dropped.
    const Case cases[] = {
        {QString(2000, QLatin1Char('z')), QString(1023, QLatin1Char('z'))},
        {a1022 + QStringLiteral("€"), a1022},                                   // € would end at byte 1025
        {a1022.left(1020) + QStringLiteral("€"), a1022.left(1020) + QStringLiteral("€")}, // ends at 1023
        {a1022.left(1021) + QStringLiteral("🔑"), a1022.left(1021)},             // 4 bytes from 1022
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.size());
        // Every case reuses the same item, so each add overwrites the previous case's password.
        ASSERT_TRUE(KTKeychain::addKeychainPassword(c.stored, m_label, kAccountA));
        EXPECT_EQ(KTKeychain::passwordForLabel(m_label, kAccountA), c.read);
    }
}

// decodePassword is called directly on raw bytes, so this test needs no keyring and runs
// everywhere.
TEST(KeychainDecode, CutNeverSplitsACharacter)
{
    struct Case
    {
        QByteArray bytes;
        QString expected;
    };
    const QByteArray a1021(1021, 'a');
    // Traced: 1024 'b' is cut to 1023. 1021 'a' plus the 2-byte é ends at byte 1023 and is kept.
    // With one more 'a', é would take bytes 1023 and 1024, so it is dropped, leaving 1022
    // characters. A 4-byte sequence starting at byte 1022 is dropped. 1020 'a' plus the 3-byte €
    // ends at byte 1023 and is kept.
    const Case cases[] = {
        {QByteArray(), QString()},
        {QByteArray("short"), QStringLiteral("short")},
        {QByteArray(1023, 'b'), QString(1023, QLatin1Char('b'))},
        {QByteArray(1024, 'b'), QString(1023, QLatin1Char('b'))},
        {a1021 + "\xC3\xA9", QString::fromLatin1(a1021) + QChar(0xE9)},      // 2 bytes end at 1023
        {a1021 + "a\xC3\xA9", QString::fromLatin1(a1021) + QLatin1Char('a')}, // é straddles the cut
        {a1021 + "\xF0\x9F\x94\x91", QString::fromLatin1(a1021)},            // 🔑 from byte 1022
        {a1021.left(1020) + "\xE2\x82\xAC", QString::fromLatin1(a1021.left(1020)) + QChar(0x20AC)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(KTKeychain::decodePassword(c.bytes.constData(), c.bytes.size()), c.expected);
    }
}

// Without a working Secret Service the operations run in child processes, since the bus
// connection of a process cannot be taken back. Each child runs one of the two tests below,
// chosen by the marker's value.
const char *const kChildMarker = "MARDEL_KEYCHAIN_CHILD";
// expectPasswordInNoFile searches every file of the test home for this exact value, byte for byte.
const char *const kChildPassword = "never-written-3f9a";

bool inChild(const char *kind)
{
    // An unset marker reads as empty and matches neither kind, so both child tests skip when run
    // in the parent process.
    return qgetenv(kChildMarker) == kind;
}

// No fallback store: the password is in no file of the home folder.
void expectPasswordInNoFile()
{
    Settings::sync();
    // Hidden files and all subfolders are scanned; a file that cannot be opened is passed over
    // unchecked.
    QDirIterator it(TestHome::root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(file.readAll().contains(kChildPassword)) << file.fileName().toStdString();
        }
    }
}

void expectEveryOperationFails()
{
    const QString label = QStringLiteral("Mardel: iTunes Connect");
    // The password is also compared against lastError, so a failure message must never repeat the
    // secret.
    const QString password = QString::fromLatin1(kChildPassword);
    EXPECT_FALSE(KTKeychain::isAvailable());
    EXPECT_FALSE(KTKeychain::addKeychainPassword(password, label, kAccountA));
    EXPECT_FALSE(KTKeychain::lastError().contains(password));
    EXPECT_FALSE(KTKeychain::keychainExistsWithLabel(label, kAccountA));
    EXPECT_TRUE(KTKeychain::passwordForLabel(label, kAccountA).isEmpty());
    EXPECT_FALSE(KTKeychain::modifyKeychainPassword(password, label, kAccountA));
    EXPECT_FALSE(KTKeychain::deleteKeychainPasswordForLabel(label, kAccountA));
    // After all these failures, lastError must hold some reason rather than stay empty.
    EXPECT_FALSE(KTKeychain::lastError().isEmpty());
    expectPasswordInNoFile();
}

TEST(KeychainWithoutService, EveryOperationFailsQuicklyAndStoresNothing)
{
    if (!inChild("absent"))
        GTEST_SKIP() << "runs in the child processes of KeychainWithoutService.InChildProcesses";
    QElapsedTimer timer;
    timer.start();
    expectEveryOperationFails();
    EXPECT_TRUE(KTKeychain::lastError().startsWith(QStringLiteral("Passwords cannot be stored")))
        << KTKeychain::lastError().toStdString();
    // Every call must give up promptly when the bus or service is missing, not wait for a call
    // timeout.
    EXPECT_LT(timer.elapsed(), 5000);
}

// Takes every call to the Secret Service's name and never answers.
class SilentService : public QDBusVirtualObject
{
public:
    // Returning true claims each message as handled without sending a reply, so every caller waits
    // until its own timeout runs out.
    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

TEST(KeychainWithoutService, StuckServiceIsGivenUpInTime)
{
    if (!inChild("stuck"))
        GTEST_SKIP() << "runs in a child process of KeychainWithoutService.InChildProcesses";
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    SilentService silent;
    // Registering at "/" with SubPath catches calls to any object path, whichever path the client
    // uses.
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/"), &silent, QDBusConnection::SubPath));
    // Owning the well-known name sends Secret Service calls to this process, which looks like a
    // service that exists but never replies.
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.secrets")));

    // A one-second timeout keeps the repeated waits short enough to fit the bound below.
    KTKeychain::setTimeoutSeconds(1);
    QElapsedTimer timer;
    timer.start();
    expectEveryOperationFails();
    EXPECT_TRUE(KTKeychain::lastError().contains(QStringLiteral("did not answer in time")))
        << KTKeychain::lastError().toStdString();
    // Six operations, each given up after about a second.
    EXPECT_LT(timer.elapsed(), 15000);
}

TEST(KeychainWithoutService, InChildProcesses)
{
    // A child process must not start children of its own; it only runs the test named by the
    // marker.
    if (!qEnvironmentVariableIsEmpty(kChildMarker))
        GTEST_SKIP() << "already in a child";
    // The scratch folder holds the private bus socket and its config, and serves as the child's
    // runtime folder; it is removed when the test ends.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());

    // A working bus of the child's own, on which nobody provides the Secret Service.
    QStringList privateBus;
    const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    // When dbus-run-session is missing, privateBus stays empty, and each case that needs it is
    // reported as a failure instead of running on the caller's bus.
    if (!runSession.isEmpty()) {
        const QString config = scratch.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A session bus listening in the scratch folder, with EXTERNAL authentication and a policy
        // that lets any client send anywhere and own any name. That lets the stuck child take the
        // Secret Service name.
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n"
                       "</busconfig>\n")
                       .arg(scratch.path())
                       .toUtf8());
        file.close();
        // dbus-run-session starts that bus, gives its address to the command after "--", and ends
        // the bus when the command exits.
        privateBus = {runSession, QStringLiteral("--config-file=") + config, QStringLiteral("--")};
    }

    struct Case
    {
        // Shown in the trace, so a failure names its case.
        const char *name;
        const char *kind;    // the marker: which child test runs
        // The child test's name, passed through --gtest_filter.
        const char *test;
        bool needsBus;       // run under a private bus
        QString busAddress;  // otherwise: the address given, or none at all
    };
    // The dead address points at a socket path that nothing creates in the scratch folder. The
    // no-bus case removes the address entirely. The two private-bus cases differ only in whether
    // the child itself then owns the Secret Service name.
    const Case cases[] = {
        {"dead bus address", "absent", "EveryOperationFailsQuicklyAndStoresNothing", false,
         QStringLiteral("unix:path=") + scratch.filePath(QStringLiteral("no-bus"))},
        {"no bus at all", "absent", "EveryOperationFailsQuicklyAndStoresNothing", false, QString()},
        {"bus without keyring", "absent", "EveryOperationFailsQuicklyAndStoresNothing", true, QString()},
        {"keyring that never answers", "stuck", "StuckServiceIsGivenUpInTime", true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsBus && privateBus.isEmpty()) {
            ADD_FAILURE() << "dbus-run-session is missing; case not run";
            continue;
        }
        // The child starts from the parent's environment plus the marker, so everything else it
        // needs to run carries over.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildMarker), QString::fromLatin1(c.kind));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // GLib would also look for a bus in the runtime folder.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());
        // An empty address removes the variable; in private-bus cases dbus-run-session supplies
        // its own address for the child regardless.
        if (c.busAddress.isEmpty())
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        else
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), c.busAddress);

        // Without a private bus, the command is just this test binary; takeFirst then splits off
        // the program from its arguments.
        QStringList command = c.needsBus ? privateBus : QStringList();
        command << QCoreApplication::applicationFilePath()
                << QStringLiteral("--gtest_filter=KeychainWithoutService.%1").arg(QString::fromLatin1(c.test));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(command.takeFirst(), command);
        // Sixty seconds is far above the child's own time bounds, so a child that hangs shows up
        // as a failure instead of stalling the run.
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // Exit code 0 alone would also come from a skipped test. Requiring exactly one passed test
        // and no SKIPPED proves that the child test really ran.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")) && !output.contains(QStringLiteral("SKIPPED")))
            << output.toStdString();
    }
}

} // namespace
