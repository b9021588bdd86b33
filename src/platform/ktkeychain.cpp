// GLib's headers use "signals" as a field name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "ktkeychain.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr qsizetype kMaxPasswordBytes = 1023;
constexpr const char *kGenericValue = "application password";

const SecretSchema *schema()
{
    // The schema name is stored with each item but not matched, so items written by other
    // programs with the same three attributes are found too.
    static const SecretSchema s = {
        "org.mardel.Password",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"generic", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// One lock for all keyring calls: libsecret's shared service proxy is not meant to be driven by
// several synchronous callers at once, and the calls are short.
QMutex &callMutex()
{
    static QMutex mutex;
    return mutex;
}

QMutex &errorMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &lastErrorText()
{
    static QString text;
    return text;
}

std::atomic<int> g_timeoutSeconds{30};

void setLastError(const QString &text)
{
    QMutexLocker lock(&errorMutex());
    lastErrorText() = text;
}

// Owns a GHashTable of the three search attributes; the strings are owned by the table.
class Attributes
{
public:
    Attributes(const QString &label, const QString &account)
        : m_table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free))
    {
        g_hash_table_insert(m_table, g_strdup("service"), g_strdup(label.toUtf8().constData()));
        g_hash_table_insert(m_table, g_strdup("account"), g_strdup(account.toUtf8().constData()));
        g_hash_table_insert(m_table, g_strdup("generic"), g_strdup(kGenericValue));
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes &) = delete;
    Attributes &operator=(const Attributes &) = delete;

    GHashTable *get() const { return m_table; }

private:
    GHashTable *m_table;
};

// Owns a GError.
class Error
{
public:
    Error() = default;
    ~Error()
    {
        if (m_error)
            g_error_free(m_error);
    }
    Error(const Error &) = delete;
    Error &operator=(const Error &) = delete;

    GError **out() { return &m_error; }
    const GError *get() const { return m_error; }

private:
    GError *m_error = nullptr;
};

// Cancels the call it guards when it runs past the time limit, so that a keyring waiting for a
// prompt nobody can answer (no display, a locked collection) never hangs the caller.
class Deadline
{
public:
    Deadline()
        : m_cancellable(g_cancellable_new())
    {
        const auto limit = std::chrono::seconds(g_timeoutSeconds.load());
        m_thread = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_condition.wait_for(lock, limit, [this] { return m_finished; })) {
                m_expired = true;
                g_cancellable_cancel(m_cancellable);
            }
        });
    }
    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_condition.notify_all();
        m_thread.join();
        g_object_unref(m_cancellable);
    }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    GCancellable *cancellable() const { return m_cancellable; }
    bool expired() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_expired;
    }

private:
    GCancellable *m_cancellable;
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_finished = false;
    bool m_expired = false;
    std::thread m_thread;
};

QString noServiceText()
{
    return QCoreApplication::translate("KTKeychain", "Passwords cannot be stored: no keyring service is running on this "
                          "desktop. Start a Secret Service keyring, such as GNOME Keyring or "
                          "KWallet, and enter the password again.");
}

// Turns a failed call into a sentence for the user. Never includes the password: GLib's
// messages only name the bus, the object and the method.
void noteFailure(const Deadline &deadline, const GError *error)
{
    if (deadline.expired()) {
        setLastError(QStringLiteral("The keyring did not answer in time. It may be locked and "
                                    "waiting for its password."));
    } else if (!error) {
        setLastError(QStringLiteral("The keyring refused the request."));
    } else if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR) {
        // No bus, nobody owning the Secret Service name, or a connection that broke.
        setLastError(noServiceText());
    } else if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
        setLastError(QStringLiteral("The keyring is locked. Unlock it and try again."));
    } else {
        setLastError(QStringLiteral("The keyring reported an error: %1")
                         .arg(QString::fromUtf8(error->message)));
    }
}

// Owns a SecretValue.
struct ValueDeleter {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

bool store(const QString &password, const QString &label, const QString &account)
{
    QByteArray bytes = password.toUtf8();
    ValuePtr value(secret_value_new(bytes.constData(), bytes.size(), "text/plain"));
    // Our copy is no longer needed; do not leave it lying in freed memory.
    std::memset(bytes.data(), 0, static_cast<size_t>(bytes.size()));

    const Attributes attributes(label, account);
    const QByteArray itemLabel = label.toUtf8();
    Deadline deadline;
    Error error;
    const gboolean ok = secret_password_storev_binary_sync(
        schema(), attributes.get(), SECRET_COLLECTION_DEFAULT, itemLabel.constData(), value.get(),
        deadline.cancellable(), error.out());
    if (!ok) {
        noteFailure(deadline, error.get());
        return false;
    }
    setLastError(QString());
    return true;
}

// Number of matching items, or -1 when the keyring could not be asked.
int countItems(const QString &label, const QString &account)
{
    const Attributes attributes(label, account);
    Deadline deadline;
    Error error;
    GList *items = secret_password_searchv_sync(schema(), attributes.get(), SECRET_SEARCH_ALL,
                                                deadline.cancellable(), error.out());
    if (error.get()) {
        g_list_free_full(items, g_object_unref);
        noteFailure(deadline, error.get());
        return -1;
    }
    const int count = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    setLastError(QString());
    return count;
}

} // namespace

QString KTKeychain::decodePassword(const char *data, qsizetype length)
{
    if (!data || length <= 0)
        return QString();
    qsizetype end = qMin(length, kMaxPasswordBytes);
    // When the byte after the cut continues a character, drop that character's leading bytes
    // too rather than decode half of it.
    if (end < length) {
        auto isContinuation = [data](qsizetype i) {
            return (static_cast<unsigned char>(data[i]) & 0xC0) == 0x80;
        };
        if (isContinuation(end)) {
            while (end > 0 && isContinuation(end - 1))
                --end;
            if (end > 0)
                --end; // the lead byte of the cut character
        }
    }
    return QString::fromUtf8(data, end);
}

bool KTKeychain::isAvailable()
{
    QMutexLocker lock(&callMutex());
    Deadline deadline;
    Error error;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, deadline.cancellable(), error.out());
    if (!bus) {
        noteFailure(deadline, error.get());
        return false;
    }
    // Reading a property of the service is the cheapest call every implementation answers.
    const int timeoutMs = g_timeoutSeconds.load() * 1000;
    GVariant *reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Service", "Collections"), nullptr,
        G_DBUS_CALL_FLAGS_NONE, timeoutMs, deadline.cancellable(), error.out());
    g_object_unref(bus);
    if (!reply) {
        noteFailure(deadline, error.get());
        return false;
    }
    g_variant_unref(reply);
    return true;
}

QString KTKeychain::lastError()
{
    QMutexLocker lock(&errorMutex());
    return lastErrorText();
}

bool KTKeychain::keychainExistsWithLabel(const QString &label, const QString &account)
{
    QMutexLocker lock(&callMutex());
    return countItems(label, account) > 0;
}

QString KTKeychain::passwordForLabel(const QString &label, const QString &account)
{
    QMutexLocker lock(&callMutex());
    const Attributes attributes(label, account);
    Deadline deadline;
    Error error;
    ValuePtr value(secret_password_lookupv_binary_sync(schema(), attributes.get(),
                                                       deadline.cancellable(), error.out()));
    if (error.get() || (!value && deadline.expired())) {
        noteFailure(deadline, error.get());
        return QString();
    }
    setLastError(QString());
    if (!value)
        return QString();
    gsize length = 0;
    const gchar *data = secret_value_get(value.get(), &length);
    return decodePassword(data, static_cast<qsizetype>(length));
}

bool KTKeychain::addKeychainPassword(const QString &password, const QString &label,
                                     const QString &account)
{
    QMutexLocker lock(&callMutex());
    return store(password, label, account);
}

bool KTKeychain::modifyKeychainPassword(const QString &password, const QString &label,
                                        const QString &account)
{
    QMutexLocker lock(&callMutex());
    const int count = countItems(label, account);
    if (count <= 0) {
        if (count == 0)
            setLastError(QStringLiteral("There is no stored password to change."));
        return false;
    }
    // Storing under the same attributes replaces the item's secret in place.
    return store(password, label, account);
}

bool KTKeychain::deleteKeychainPasswordForLabel(const QString &label, const QString &account)
{
    QMutexLocker lock(&callMutex());
    const Attributes attributes(label, account);
    Deadline deadline;
    Error error;
    const gboolean deleted = secret_password_clearv_sync(schema(), attributes.get(),
                                                         deadline.cancellable(), error.out());
    if (error.get()) {
        noteFailure(deadline, error.get());
        return false;
    }
    setLastError(QString());
    return deleted;
}

int KTKeychain::timeoutSeconds()
{
    return g_timeoutSeconds.load();
}

void KTKeychain::setTimeoutSeconds(int seconds)
{
    g_timeoutSeconds.store(qMax(1, seconds));
}
