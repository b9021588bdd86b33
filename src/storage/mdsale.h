#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// A figure set: the sales of one day, period, product or country.
class MDSale
{
public:
    MDSale() = default;

    int compareTotal(const MDSale &other) const;
    int compareDownloads(const MDSale &other) const;
    int compareSales(const MDSale &other) const;
    int compareUpdates(const MDSale &other) const;
    int compareRefunds(const MDSale &other) const;
    // Compares revenue as single-precision numbers, so sums that differ only by rounding noise tie.
    int compareRevenue(const MDSale &other) const;
    int compareDate(const MDSale &other) const;
    int compareDescription(const MDSale &other) const;

    qint64 total() const { return m_total; }
    void setTotal(qint64 total) { m_total = total; }
    qint64 downloads() const { return m_downloads; }
    void setDownloads(qint64 downloads) { m_downloads = downloads; }
    qint64 sales() const { return m_sales; }
    void setSales(qint64 sales) { m_sales = sales; }
    qint64 updates() const { return m_updates; }
    void setUpdates(qint64 updates) { m_updates = updates; }
    qint64 refunds() const { return m_refunds; }
    void setRefunds(qint64 refunds) { m_refunds = refunds; }
    double revenue() const { return m_revenue; }
    void setRevenue(double revenue) { m_revenue = revenue; }
    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &date) { m_date = date; }
    const QString &description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    // Child rows of a period row (std::vector: it may hold the type being defined).
    const std::vector<MDSale> &details() const { return m_details; }
    std::vector<MDSale> &details() { return m_details; }
    void setDetails(std::vector<MDSale> details) { m_details = std::move(details); }
    bool isDetail() const { return m_isDetail; }
    void setIsDetail(bool isDetail) { m_isDetail = isDetail; }

    // Adds the six figures of another set to this one.
    void add(const MDSale &other);

private:
    qint64 m_total = 0;
    qint64 m_downloads = 0;
    qint64 m_sales = 0;
    qint64 m_updates = 0;
    qint64 m_refunds = 0;
    double m_revenue = 0.0;
    QDateTime m_date;
    QString m_description;
    std::vector<MDSale> m_details;
    bool m_isDetail = false;
};
