#include "mdstatustext.h"

#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Every text the lower layers hand to the window as a failure or a status, as they write it.
const char *const kKnownTexts[] = {
    // The status settings' own words.
    QT_TRANSLATE_NOOP("MDStatusText", "Unknown"),
    QT_TRANSLATE_NOOP("MDStatusText", "Canceled"),
    QT_TRANSLATE_NOOP("MDStatusText", "Reviews"),
    QT_TRANSLATE_NOOP("MDStatusText", "Ratings"),
    // Report downloads.
    QT_TRANSLATE_NOOP("MDStatusText", "All reports downloaded"),
    QT_TRANSLATE_NOOP("MDStatusText", "Report not available"),
    QT_TRANSLATE_NOOP("MDStatusText", "Report for %1 not available"),
    QT_TRANSLATE_NOOP("MDStatusText", "Report for %1 downloaded"),
    QT_TRANSLATE_NOOP("MDStatusText", "Invalid report received: the answer names no file"),
    QT_TRANSLATE_NOOP("MDStatusText", "Invalid report received: unusable file name"),
    QT_TRANSLATE_NOOP("MDStatusText", "Invalid report received: the report is not gzip data"),
    QT_TRANSLATE_NOOP("MDStatusText", "The report could not be saved to %1: %2"),
    QT_TRANSLATE_NOOP("MDStatusText", "the download folder does not exist"),
    QT_TRANSLATE_NOOP("MDStatusText", "Daily reports are available only for past 14 days, please enter a date within past 14 days."),
    QT_TRANSLATE_NOOP("MDStatusText", "There are no reports available to download for this selection."),
    QT_TRANSLATE_NOOP("MDStatusText", "The stored key of %1 is not usable: %2."),
    QT_TRANSLATE_NOOP("MDStatusText", "The stored key of %1 could not sign the request."),
    QT_TRANSLATE_NOOP("MDStatusText", "No private key of %1 is in the keyring: add the account again with its .p8 file."),
    QT_TRANSLATE_NOOP("MDStatusText", "The App Store Connect API at %1 answered HTTP 404 without an error list: check the address (MARDEL_ASC_API_URL)."),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect did not accept %1 (HTTP 401): check the issuer ID and the key ID, that the key has not been revoked, and that this computer's clock is right."),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect refused the sales reports to %1 (HTTP 403): check that the key has the Sales or Finance role and that the vendor number is right."),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect answered HTTP %1 for %2"),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect answered HTTP %1 for %2: %3"),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect keeps answering \"too many requests\" for %1; try again later."),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect answered HTTP %1 for the %2 of %3; it was not downloaded."),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect answered HTTP %1 for the %2 of %3: %4"),
    QT_TRANSLATE_NOOP("MDStatusText", "Invalid %1 received for %2: the report is not gzip data"),
    QT_TRANSLATE_NOOP("MDStatusText", "The %1 for %2 was not imported: %3"),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect no longer serves the %1 in version %2, which this Mardel reads (\"%3\"). Update Mardel to download it; sales reports are not affected."),
    QT_TRANSLATE_NOOP("MDStatusText", "subscription report"),
    QT_TRANSLATE_NOOP("MDStatusText", "subscription event report"),
    QT_TRANSLATE_NOOP("MDStatusText", "Subscription report"),
    QT_TRANSLATE_NOOP("MDStatusText", "Subscription event report"),
    QT_TRANSLATE_NOOP("MDStatusText", "Checking %1 for %2"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1 for %2 not available"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1 for %2 downloaded"),
    QT_TRANSLATE_NOOP("MDStatusText", "Downloading %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "Importing %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "not a PKCS#8 private key in PEM form (a .p8 file begins with \"-----BEGIN PRIVATE KEY-----\")"),
    QT_TRANSLATE_NOOP("MDStatusText", "the private key cannot be read (damaged or encrypted)"),
    QT_TRANSLATE_NOOP("MDStatusText", "the key is not an elliptic-curve key on P-256"),
    // The importer.
    QT_TRANSLATE_NOOP("MDStatusText", "The file is a subscription report, not a sales report"),
    QT_TRANSLATE_NOOP("MDStatusText", "The report could not be imported, nothing was changed: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "Cannot read the file: it is not a regular file"),
    QT_TRANSLATE_NOOP("MDStatusText", "Cannot read the file: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "The file is too large to be a daily sales report"),
    QT_TRANSLATE_NOOP("MDStatusText", "The file is gzip-compressed but damaged, cut short or too large"),
    QT_TRANSLATE_NOOP("MDStatusText", "The file is not UTF-8 text"),
    QT_TRANSLATE_NOOP("MDStatusText", "The report's dates cannot be read; nothing was imported"),
    QT_TRANSLATE_NOOP("MDStatusText", "The report is dated %1, before the store's first reports (July 2008); nothing was imported"),
    QT_TRANSLATE_NOOP("MDStatusText", "The report is dated %1, after tomorrow; nothing was imported"),
    QT_TRANSLATE_NOOP("MDStatusText", "The file is not a subscription report."),
    QT_TRANSLATE_NOOP("MDStatusText", "This is a subscriber report (one row per subscriber), which Mardel does not import; import the subscription and subscription event reports instead."),
    QT_TRANSLATE_NOOP("MDStatusText", "The subscription event report holds no event, and its file name does not give its day."),
    QT_TRANSLATE_NOOP("MDStatusText", "The day of this subscription report cannot be told: the report has no date column, and its file name is not the one the service gives it (Subscription_<vendor>_<yyyymmdd>.txt)."),
    QT_TRANSLATE_NOOP("MDStatusText", "The revenue could not be converted: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "The exchange rates could not be downloaded: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "The exchange rates could not be downloaded: the server answered HTTP %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "The exchange rates could not be read: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "The exchange rates could not be saved to %1: %2"),
    // Requests.
    QT_TRANSLATE_NOOP("MDStatusText", "The HTTP library could not be started."),
    QT_TRANSLATE_NOOP("MDStatusText", "The request was canceled."),
    QT_TRANSLATE_NOOP("MDStatusText", "The answer is larger than %1 MB."),
    // The HTTP library's own words for a host it could not reach, and the system's reasons.
    QT_TRANSLATE_NOOP("MDStatusText", "Failed to connect to %1 port %2 after %3 ms: %4"),
    QT_TRANSLATE_NOOP("MDStatusText", "Could not resolve host: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "Connection timed out after %1 milliseconds"),
    QT_TRANSLATE_NOOP("MDStatusText", "Resolving timed out after %1 milliseconds"),
    QT_TRANSLATE_NOOP("MDStatusText", "Operation timed out after %1 milliseconds with %2 out of %3 bytes received"),
    QT_TRANSLATE_NOOP("MDStatusText", "Couldn't connect to server"),
    QT_TRANSLATE_NOOP("MDStatusText", "Connection refused"),
    QT_TRANSLATE_NOOP("MDStatusText", "Connection timed out"),
    QT_TRANSLATE_NOOP("MDStatusText", "Network is unreachable"),
    QT_TRANSLATE_NOOP("MDStatusText", "No route to host"),
    QT_TRANSLATE_NOOP("MDStatusText", "too many requests"),
    QT_TRANSLATE_NOOP("MDStatusText", "no chart in the answer"),
    QT_TRANSLATE_NOOP("MDStatusText", "HTTP status %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: HTTP status %2"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: too many requests (HTTP %2)"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: the answer is not a JSON object"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: the storefront has no country code"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: the lookup answer is not readable"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: the state of a reply could not be read (HTTP %2)"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: App Store Connect answered too many requests (HTTP %2)"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: App Store Connect answered HTTP %2"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: App Store Connect answered HTTP %2: %3"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: App Store Connect's answer is not a list of reviews"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1: App Store Connect named a next page at another address"),
    // Reviews, ratings and ranks.
    QT_TRANSLATE_NOOP("MDStatusText", "Reviews updated successfully"),
    QT_TRANSLATE_NOOP("MDStatusText", "Ratings updated successfully"),
    QT_TRANSLATE_NOOP("MDStatusText", "Ranks checked successfully"),
    QT_TRANSLATE_NOOP("MDStatusText", "Reviews not updated: every request failed (%1)"),
    QT_TRANSLATE_NOOP("MDStatusText", "Reviews updated with %1 of %2 requests failing (%3)"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1 not updated: every request failed (%2)"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1 updated with %2 of %3 requests failing (%4)"),
    QT_TRANSLATE_NOOP("MDStatusText", "%1 updated with %2 of %3 requests failing, %4 of them with \"too many requests\" (%5)"),
    QT_TRANSLATE_NOOP("MDStatusText", "Ranks not checked: every request failed (%1)"),
    QT_TRANSLATE_NOOP("MDStatusText", "Ranks checked with %1 of %2 requests failing (%3)"),
    QT_TRANSLATE_NOOP("MDStatusText", "Ranks checked with %1 of %2 charts failing (%3)"),
    QT_TRANSLATE_NOOP("MDStatusText", "Ranks checked with %1 of %2 requests failing, %3 \"too many requests\" answers (%4)"),
    QT_TRANSLATE_NOOP("MDStatusText", "Ranks checked with %1 of %2 charts failing, %3 \"too many requests\" answers (%4)"),
    QT_TRANSLATE_NOOP("MDStatusText", "The reviews of %1 could not be stored: %2"),
    QT_TRANSLATE_NOOP("MDStatusText", "The reply of a review of %1 could not be stored: %2"),
    QT_TRANSLATE_NOOP("MDStatusText", "The ratings could not be stored: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "The ranks of %1 could not be stored: %2"),
    // Replies to reviews.
    QT_TRANSLATE_NOOP("MDStatusText", "The review is not in the database."),
    QT_TRANSLATE_NOOP("MDStatusText", "Only reviews read through the App Store Connect API can be replied to; this one came from the public reviews feed."),
    QT_TRANSLATE_NOOP("MDStatusText", "No App Store Connect API key account reads the reviews of %1."),
    QT_TRANSLATE_NOOP("MDStatusText", "The reply is empty; nothing was sent."),
    QT_TRANSLATE_NOOP("MDStatusText", "The review has no reply to delete."),
    QT_TRANSLATE_NOOP("MDStatusText", "The reply could not be found at App Store Connect; nothing was changed."),
    QT_TRANSLATE_NOOP("MDStatusText", "Canceled; nothing was changed."),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect answered \"too many requests\"; nothing was changed. Try again later."),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect refused the reply (HTTP %1)."),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect refused the reply (HTTP %1): %2"),
    QT_TRANSLATE_NOOP("MDStatusText", "App Store Connect took the change, but it could not be stored here: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "Reply sent; App Store Connect publishes it after review."),
    QT_TRANSLATE_NOOP("MDStatusText", "Reply deleted."),
    QT_TRANSLATE_NOOP("MDStatusText", "Sending the reply"),
    QT_TRANSLATE_NOOP("MDStatusText", "Deleting the reply"),
    // Accounts and keys.
    QT_TRANSLATE_NOOP("MDStatusText", "Another account already has the Apple ID %1. Each account needs an Apple ID of its own; nothing was changed."),
    QT_TRANSLATE_NOOP("MDStatusText", "The issuer ID must be letters, digits and dashes (as App Store Connect shows it)."),
    QT_TRANSLATE_NOOP("MDStatusText", "The key ID must be letters and digits (as App Store Connect shows it)."),
    QT_TRANSLATE_NOOP("MDStatusText", "The vendor number must be letters and digits."),
    QT_TRANSLATE_NOOP("MDStatusText", "The key file is not usable: %1."),
    QT_TRANSLATE_NOOP("MDStatusText", "Keys cannot be stored on this desktop: no keyring service answers."),
    QT_TRANSLATE_NOOP("MDStatusText", "The key could not be prepared for storing."),
    QT_TRANSLATE_NOOP("MDStatusText", "The key could not be stored in the keyring: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "No API key account with the key ID %1"),
    // The keyring.
    QT_TRANSLATE_NOOP("MDStatusText", "The keyring did not answer in time. It may be locked and waiting for its password."),
    QT_TRANSLATE_NOOP("MDStatusText", "The keyring refused the request."),
    QT_TRANSLATE_NOOP("MDStatusText", "The keyring is locked. Unlock it and try again."),
    QT_TRANSLATE_NOOP("MDStatusText", "The keyring reported an error: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "There is no stored password to change."),
    // The database.
    QT_TRANSLATE_NOOP("MDStatusText", "The database is not open."),
    QT_TRANSLATE_NOOP("MDStatusText", "The database cannot be opened."),
    QT_TRANSLATE_NOOP("MDStatusText", "A write transaction is open on this thread."),
    QT_TRANSLATE_NOOP("MDStatusText", "A write transaction is already open on this thread."),
    QT_TRANSLATE_NOOP("MDStatusText", "Another write is in progress."),
    QT_TRANSLATE_NOOP("MDStatusText", "The figures could not be computed: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "The database %1 is locked by another program (another Mardel or mardel-cli may be writing to it). Nothing was changed. Close the other program and try again."),
    QT_TRANSLATE_NOOP("MDStatusText", "The file %1 is not a Mardel database or is damaged (%2). It was left as it is. Move it away to start with a new database, or put back a copy from the \"Backup\" folder beside it."),
    QT_TRANSLATE_NOOP("MDStatusText", "The database %1 cannot be read (%2). It was left as it is."),
    QT_TRANSLATE_NOOP("MDStatusText", "The database %1 cannot be opened."),
    QT_TRANSLATE_NOOP("MDStatusText", "The database %1 was written by a release older than 1.3.9 and must be converted, but no backup of it could be made in the \"Backup\" folder. It was left as it is."),
    QT_TRANSLATE_NOOP("MDStatusText", "The database %1 was written by a release older than 1.3.9 and could not be converted: %2. It was left as it is."),
    QT_TRANSLATE_NOOP("MDStatusText", "The database %1 could not be brought up to date (step %2): %3"),
    QT_TRANSLATE_NOOP("MDStatusText", "Rows that no figure can count were set aside, kept apart in the database: %1."),
    // Scheduled downloads.
    QT_TRANSLATE_NOOP("MDStatusText", "The timer could not be written to %1."),
    QT_TRANSLATE_NOOP("MDStatusText", "systemd did not enable the timer: %1"),
    QT_TRANSLATE_NOOP("MDStatusText", "Scheduled downloads are on: every hour Mardel downloads what is due."),
    QT_TRANSLATE_NOOP("MDStatusText", "Scheduled downloads are off."),
};

struct Pattern
{
    const char *source;
    QRegularExpression match;
    qsizetype words; // the length of the fixed text: the longer, the more particular
};

const QRegularExpression &placeholder()
{
    static const QRegularExpression expression(QStringLiteral("%(\\d)"));
    return expression;
}

// Longest fixed text first, so that "%1: %2 ..." never takes what a fuller text says.
const QList<Pattern> &patterns()
{
    static const QList<Pattern> list = [] {
        QList<Pattern> built;
        for (const char *source : kKnownTexts) {
            const QString text = QString::fromUtf8(source);
            QString expression;
            qsizetype at = 0;
            qsizetype fixed = 0;
            for (auto it = placeholder().globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch found = it.next();
                expression += QRegularExpression::escape(text.mid(at, found.capturedStart() - at));
                fixed += found.capturedStart() - at;
                expression += QStringLiteral("(?<a%1>.+?)").arg(found.captured(1));
                at = found.capturedEnd();
            }
            expression += QRegularExpression::escape(text.mid(at));
            fixed += text.size() - at;
            built.append({source, QRegularExpression(QRegularExpression::anchoredPattern(expression),
                                                     QRegularExpression::DotMatchesEverythingOption),
                          fixed});
        }
        std::stable_sort(built.begin(), built.end(), [](const Pattern &a, const Pattern &b) { return a.words > b.words; });
        return built;
    }();
    return list;
}

QString shownAt(const QString &english, int depth)
{
    if (english.isEmpty() || depth > 3)
        return english;
    for (const Pattern &pattern : patterns()) {
        const QRegularExpressionMatch found = pattern.match.match(english);
        if (!found.hasMatch())
            continue;
        const QString translated = QCoreApplication::translate("MDStatusText", pattern.source);
        // One pass over the translation, so that an argument holding "%1" stays as it is.
        QString shown;
        qsizetype at = 0;
        for (auto it = placeholder().globalMatch(translated); it.hasNext();) {
            const QRegularExpressionMatch slot = it.next();
            shown += translated.mid(at, slot.capturedStart() - at);
            const QString argument = found.captured(QStringLiteral("a") + slot.captured(1));
            shown += shownAt(argument, depth + 1);
            at = slot.capturedEnd();
        }
        shown += translated.mid(at);
        return shown;
    }
    return english;
}

} // namespace

QString MDStatusText::shown(const QString &english)
{
    return shownAt(english, 0);
}
