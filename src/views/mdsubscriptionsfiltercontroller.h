#pragma once

#include "mdfiltercontroller.h"

#include <QDateTime>
#include <QList>
#include <QPair>

// The Subscriptions view's filter: the date range (within the days of the subscription
// reports), the grouping of the graphs (`groupBy`: 0 day, 1 week, 2 month) and all
// subscriptions, one app or one subscription. Saved as "Subscriptions Min Date",
// "Subscriptions Graph By" and "Subscriptions Product".
class MDSubscriptionsFilterController : public MDFilterController
{
    Q_OBJECT

public:
    explicit MDSubscriptionsFilterController(const MDQueries &queries, QObject *parent = nullptr);

    // The range runs from the first to the last day of the reports; a saved start date is taken
    // when it lies within them. A saved product is chosen when it still exists.
    void restoreSettings() override;

    void changeDate(const QDateTime &from, const QDateTime &to);
    void changeBy(int groupBy);
    // An app's or a subscription's Apple ID, or -1 for all.
    void changeProduct(qint64 product);

    const QDateTime &fromDate() const { return m_fromDate; }
    const QDateTime &toDate() const { return m_toDate; }
    const QDateTime &minimumDate() const { return m_minimumDate; }
    const QDateTime &maximumDate() const { return m_maximumDate; }
    int groupBy() const { return m_groupBy; }
    qint64 product() const { return m_product; }
    QString productName() const;

    // The list as shown: "All subscriptions", then each app and, indented, its subscriptions.
    const QList<QPair<QString, qint64>> &productChoices() const { return m_productChoices; }
    int productChoiceIndex() const;

    QString summary() const;

signals:
    void productChoicesChanged();

protected:
    QWidget *createWindow() override;

private:
    QDateTime m_fromDate;
    QDateTime m_toDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    int m_groupBy = 0;
    qint64 m_product = -1;
    QList<QPair<QString, qint64>> m_productChoices;
};
