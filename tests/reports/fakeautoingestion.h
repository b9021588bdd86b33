/*
 * Fakes the report download service over HTTP for tests. The constructor registers answer as the
 * server's POST handler for /autoingestion.tft. answer checks the form's USERNAME and PASSWORD
 * against the accounts added with addAccount. It then replies in one of three ways: an error text
 * in a header, the body and headers given to setOverride, or a report for the REPORTDATE day built
 * by reportFor and sent gzipped. The locking setters share m_mutex with the handler, but accounts,
 * no-report days and any override should be set before the client sends its requests.
 */
#pragma once

#include "httpserver.h"
#include "reportfixture.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

// Speaks like the auto-ingestion service: checks the account's password, answers a day's
// report gzip-compressed with its name in "filename", or an error text in "ERRORMSG".
class FakeAutoIngestion
{
public:
    static QString wrongPasswordMessage()
    {
        return QStringLiteral("Your Apple ID or password was entered incorrectly.");
    }
    static QString noReportMessage()
    {
        return QStringLiteral("There are no reports available to download for this selection.");
    }

    // The handler captures this, so the object has to outlive every request the server can still
    // pass to it.
    explicit FakeAutoIngestion(HttpServer &server)
    {
        server.on(QStringLiteral("POST"), QStringLiteral("/autoingestion.tft"),
                  [this](const httplib::Request &req, httplib::Response &res) { answer(req, res); });
    }

    // Accounts the service knows: Apple ID → password, and the product each one sells.
    void addAccount(const QString &appleId, const QString &password, const QString &product)
    {
        QMutexLocker lock(&m_mutex);
        m_passwords.insert(appleId, password);
        m_products.insert(appleId, product);
    }
    // Days ("yyyyMMdd") answered with the "no report" message.
    void setNoReportDays(const QSet<QString> &days)
    {
        QMutexLocker lock(&m_mutex);
        m_noReport = days;
    }
    // Overrides the answer to a report request: raw body and headers as given.
    void setOverride(const QByteArray &body, const QList<QPair<std::string, std::string>> &headers)
    {
        QMutexLocker lock(&m_mutex);
        m_override = true;
        m_overrideBody = body;
        m_overrideHeaders = headers;
    }
    // Changes which header answer puts both error texts in; it is ERRORMSG unless set.
    void setErrorHeaderName(const std::string &name) { m_errorHeader = name; }

    // Builds the report the fake sends for a day: one layout B line with the product as its id,
    // SKU- plus the product as vendor id, 2 units, and the given day as both dates, so 2012-12-05
    // becomes 12/05/2012. Tests call it to know the expected content.
    static QByteArray reportFor(const QDate &day, const QString &product)
    {
        ReportLine line;
        line.appleId = product;
        line.vendorId = QStringLiteral("SKU-") + product;
        line.begin = line.end = day.toString(QStringLiteral("MM/dd/yyyy"));
        line.units = QStringLiteral("2");
        return ReportWriter::file('B', {line}).toUtf8();
    }

private:
    void answer(const httplib::Request &req, httplib::Response &res)
    {
        QMutexLocker lock(&m_mutex);
        const QString user = QString::fromStdString(req.get_param_value("USERNAME"));
        const QString password = QString::fromStdString(req.get_param_value("PASSWORD"));
        const QString vendor = QString::fromStdString(req.get_param_value("VNDNUMBER"));
        const QString date = QString::fromStdString(req.get_param_value("REPORTDATE"));
        res.status = 200;
        // The checks run in a fixed order: password, no-report day, override, normal report. The
        // contains test stops an unknown user with an empty PASSWORD from matching the empty value
        // QHash returns. Errors still answer with status 200.
        if (!m_passwords.contains(user) || m_passwords.value(user) != password) {
            res.set_header(m_errorHeader, wrongPasswordMessage().toStdString());
            return;
        }
        if (m_noReport.contains(date)) {
            res.set_header(m_errorHeader, noReportMessage().toStdString());
            return;
        }
        if (m_override) {
            for (const auto &h : m_overrideHeaders)
                res.set_header(h.first, h.second);
            res.set_content(m_overrideBody.toStdString(), "application/a-gzip");
            return;
        }
        // An unparsable REPORTDATE gives an invalid QDate, so the report's dates come out empty.
        const QDate day = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
        // Vendor 80000000 and date 20121205 give the name S_D_80000000_20121205.txt.gz.
        res.set_header("filename", QStringLiteral("S_D_%1_%2.txt.gz").arg(vendor, date).toStdString());
        res.set_content(gzipped(reportFor(day, m_products.value(user))).toStdString(), "application/a-gzip");
    }

    QMutex m_mutex;
    QHash<QString, QString> m_passwords;
    QHash<QString, QString> m_products;
    QSet<QString> m_noReport;
    bool m_override = false;
    QByteArray m_overrideBody;
    QList<QPair<std::string, std::string>> m_overrideHeaders;
    std::string m_errorHeader = "ERRORMSG";
};
