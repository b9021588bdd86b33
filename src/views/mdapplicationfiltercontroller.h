#pragma once

#include "mdfiltercontroller.h"

#include "storage/mdapplication.h"

#include <QDateTime>

// The filter of a product's view: the date range, the main graph's figure (`graphType`), the
// grouping (`groupBy`) and the map's figure (`mapType`), each kept per product under
// "<id> Min Date", "<id> Graph Type", "<id> Graph By" and "<id> Map Type".
class MDApplicationFilterController : public MDFilterController
{
    Q_OBJECT

public:
    explicit MDApplicationFilterController(const MDQueries &queries, QObject *parent = nullptr);

    const MDApplication &application() const { return m_application; }
    void setApplication(const MDApplication &application) { m_application = application; }

    // The range runs from the product's first to its last sale date; a saved start date is
    // taken as stored. Stored choices outside their lists select the first item.
    void restoreSettings() override;

    // The user's changes: each is saved under the product's keys and told to the view.
    void changeDate(const QDateTime &from, const QDateTime &to);
    void changeType(int graphType);
    void changeBy(int groupBy);
    void changeMapType(int mapType);

    const QDateTime &fromDate() const { return m_fromDate; }
    const QDateTime &toDate() const { return m_toDate; }
    const QDateTime &minimumDate() const { return m_minimumDate; }
    const QDateTime &maximumDate() const { return m_maximumDate; }
    int graphType() const { return m_graphType; }
    int groupBy() const { return m_groupBy; }
    int mapType() const { return m_mapType; }

    // The per-product key "<id> <name>".
    static QString key(qint64 product, const char *name);
    // A one-line account of the choices, for the filter button.
    QString summary() const;

protected:
    QWidget *createWindow() override;

private:
    MDApplication m_application;
    QDateTime m_fromDate;
    QDateTime m_toDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    int m_graphType = 0;
    int m_groupBy = 0;
    int m_mapType = 0;
};
