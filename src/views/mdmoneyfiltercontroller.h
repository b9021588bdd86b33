#pragma once

#include "mdfiltercontroller.h"

#include <QDateTime>
#include <QList>
#include <QPair>

// The Money view's filter: the date range, the graph's grouping (`groupBy`: 0 day, 1 week,
// 2 month) and one application or all of them.
class MDMoneyFilterController : public MDFilterController
{
    Q_OBJECT

public:
    explicit MDMoneyFilterController(const MDQueries &queries, QObject *parent = nullptr);

    // The range runs from the first to the last sale date; a saved start date is taken as it
    // is. A saved application is chosen when it still exists, else all are shown.
    void restoreSettings() override;

    void changeDate(const QDateTime &from, const QDateTime &to);
    void changeBy(int groupBy);
    // Chooses the application with this identifier, or all of them with -1.
    void changeApp(qint64 product);
    // The user's pick in the application list: entry 0 is "All"; every other entry carries its
    // product's identifier, so a product list reloaded since the list was shown never picks
    // another product.
    void changeAppAt(int index);

    const QDateTime &fromDate() const { return m_fromDate; }
    const QDateTime &toDate() const { return m_toDate; }
    const QDateTime &minimumDate() const { return m_minimumDate; }
    const QDateTime &maximumDate() const { return m_maximumDate; }
    int groupBy() const { return m_groupBy; }
    // The chosen application's identifier, -1 for all.
    qint64 product() const { return m_product; }
    QString productName() const;

    // The application list as shown: "All", then each application's name with its identifier.
    const QList<QPair<QString, qint64>> &appChoices() const { return m_appChoices; }
    int appChoiceIndex() const;

    static QStringList groupByTitles();
    QString summary() const;

signals:
    // The application list was rebuilt from the data.
    void appChoicesChanged();

protected:
    QWidget *createWindow() override;

private:
    void rebuildAppChoices();

    QDateTime m_fromDate;
    QDateTime m_toDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    int m_groupBy = 0;
    qint64 m_product = -1;
    QList<QPair<QString, qint64>> m_appChoices;
};
