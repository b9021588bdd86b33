#pragma once

#include "mdfiltercontroller.h"

#include <QDateTime>

// The dashboard's filter: the date range, the main graph's figure (`type`: 0 total, 1 downloads,
// 2 sales, 3 updates, 4 revenue) and the grouping (`groupBy`: 0 day, 1 week, 2 month).
class MDDashboardFilterController : public MDFilterController
{
    Q_OBJECT

public:
    explicit MDDashboardFilterController(QObject *parent = nullptr);

    // The range runs from the first to the last sale date; a saved start date is taken when it
    // is not earlier than the first sale date. The end is never saved, so it follows new data.
    void initialization() override;

    // The user's changes: each is saved and told to the view.
    void changeDate(const QDateTime &from, const QDateTime &to);
    void changeType(int type);
    void changeBy(int groupBy);

    const QDateTime &fromDate() const { return m_fromDate; }
    const QDateTime &toDate() const { return m_toDate; }
    // The pickers' bounds: the first and last sale dates.
    const QDateTime &minimumDate() const { return m_minimumDate; }
    const QDateTime &maximumDate() const { return m_maximumDate; }
    int type() const { return m_type; }
    int groupBy() const { return m_groupBy; }

    // Texts of the pop-up items, in index order.
    static QStringList typeTitles();
    static QStringList groupByTitles();
    // A one-line account of the choices, for the filter button.
    QString summary() const;

protected:
    QWidget *loadWindow() override;

private:
    QDateTime m_fromDate;
    QDateTime m_toDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    int m_type = 0;
    int m_groupBy = 0;
};
