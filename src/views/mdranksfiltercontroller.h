#pragma once

#include "mdfiltercontroller.h"

#include "storage/mdtop.h"

#include <QDateTime>
#include <QList>
#include <optional>

// The ranks view's filter: the chart (one of those the product was ever recorded in, sorted by
// name) and the date range, which runs over the chart's recorded days. The chosen chart is kept
// per product under "%ld Ranks Selected Top"; a saved chart that no longer matches falls back to
// the first.
class MDRanksFilterController : public MDFilterController
{
    Q_OBJECT

public:
    explicit MDRanksFilterController(const MDQueries &queries, QObject *parent = nullptr);

    void setApplication(qint64 product) { m_product = product; }
    qint64 application() const { return m_product; }

    // Rebuilds the chart list from the data and selects the saved chart with its full range.
    void restoreSettings() override;

    // The user's changes: each is saved and told to the view.
    void changeTop(int index);
    void changeDate(const QDateTime &from, const QDateTime &to);

    const QList<MDTop> &tops() const { return m_tops; }
    // The chosen chart, none when the product has no rank records.
    const std::optional<MDTop> &top() const { return m_top; }
    int topIndex() const { return m_topIndex; }
    const QDateTime &fromDate() const { return m_fromDate; }
    const QDateTime &toDate() const { return m_toDate; }
    const QDateTime &minimumDate() const { return m_minimumDate; }
    const QDateTime &maximumDate() const { return m_maximumDate; }

    // A one-line account of the choices, for the filter button.
    QString summary() const;

protected:
    QWidget *createWindow() override;

private:
    void selectTop(int index);

    qint64 m_product = -1;
    QList<MDTop> m_tops;
    std::optional<MDTop> m_top;
    int m_topIndex = -1;
    QDateTime m_fromDate;
    QDateTime m_toDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
};
