#pragma once

#include "mdfiltercontroller.h"

#include "viewmodels/mddashboardfilter.h"

#include <QDateTime>

// The dashboard's filter: the values of an MDDashboardFilter (date range, the main graph's figure
// and the grouping) and the popover controls that change them.
class MDDashboardFilterController : public MDFilterController
{
    Q_OBJECT

public:
    explicit MDDashboardFilterController(const MDQueries &queries, QObject *parent = nullptr);

    // Reloads the range from the data and the saved choices.
    void restoreSettings() override;

    // The user's changes: each is saved and told to the view.
    void changeDate(const QDateTime &from, const QDateTime &to);
    void changeType(MDFigure::Kind figure);
    void changeBy(MDPeriodGrouping::GroupBy groupBy);

    const MDDashboardFilter &values() const { return m_values; }
    const QDateTime &fromDate() const { return m_values.fromDate(); }
    const QDateTime &toDate() const { return m_values.toDate(); }
    const QDateTime &minimumDate() const { return m_values.minimumDate(); }
    const QDateTime &maximumDate() const { return m_values.maximumDate(); }
    MDFigure::Kind type() const { return m_values.figure(); }
    MDPeriodGrouping::GroupBy groupBy() const { return m_values.groupBy(); }

    // Texts of the pop-up items, in the order of the stored indices.
    static QStringList typeTitles();
    static QStringList groupByTitles();
    // A one-line account of the choices, for the filter button.
    QString summary() const;

protected:
    QWidget *createWindow() override;

private:
    MDDashboardFilter m_values;
};
