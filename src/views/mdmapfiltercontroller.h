#pragma once

#include "mdfiltercontroller.h"

#include <QDateTime>

// Geography's filter: the date range and the figure the map shows (`type`: 0 total,
// 1 downloads, 2 sales, 3 updates, 4 revenue), kept under "Map Min Date" and "Map Type".
class MDMapFilterController : public MDFilterController
{
    Q_OBJECT

public:
    explicit MDMapFilterController(const MDQueries &queries, QObject *parent = nullptr);

    // The range runs from the first to the last sale date of all products; a saved start date
    // is taken as stored. A stored figure outside the list selects the first item.
    void restoreSettings() override;

    void changeDate(const QDateTime &from, const QDateTime &to);
    void changeMapType(int type);

    const QDateTime &fromDate() const { return m_fromDate; }
    const QDateTime &toDate() const { return m_toDate; }
    const QDateTime &minimumDate() const { return m_minimumDate; }
    const QDateTime &maximumDate() const { return m_maximumDate; }
    int type() const { return m_type; }

    QString summary() const;

protected:
    QWidget *createWindow() override;

private:
    QDateTime m_fromDate;
    QDateTime m_toDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    int m_type = 0;
};
