#pragma once

#include "viewmodels/mdcompareseries.h"
#include "mdfiltercontroller.h"

#include <QDateTime>
#include <QList>
#include <QSet>

class QLineEdit;
class QTreeWidget;

// The Compare view's filter: the date range, the grouping (`groupBy`: 0 day, 1 week, 2 month)
// and, by check boxes, the compared series (each product with each figure), listed under their
// product with a search field over the products.
class MDCompareFilterController : public MDFilterController
{
    Q_OBJECT

public:
    explicit MDCompareFilterController(const MDQueries &queries, QObject *parent = nullptr);

    // The range runs from the first to the last sale date (a saved start is taken when it is not
    // earlier than the first sale date); the series list is rebuilt from the products and the
    // selection read from the saved map.
    void restoreSettings() override;

    void changeDate(const QDateTime &from, const QDateTime &to);
    void changeBy(int groupBy);
    // A check box of the list: the series of that row is chosen or dropped, and the selection
    // saved at once.
    void setSeriesSelected(int row, bool selected);

    const QDateTime &fromDate() const { return m_fromDate; }
    const QDateTime &toDate() const { return m_toDate; }
    const QDateTime &minimumDate() const { return m_minimumDate; }
    const QDateTime &maximumDate() const { return m_maximumDate; }
    int groupBy() const { return m_groupBy; }
    // Every possible series, as the list shows them.
    const QList<MDCompareSeries> &applications() const { return m_applications; }
    // The keys of the chosen series; keys of products that are gone stay and choose nothing.
    const QSet<QString> &selection() const { return m_selection; }
    QList<MDCompareSeries> selectedSeries() const;

    static QStringList groupByTitles();
    QString summary() const;
    // Shows only the products whose name, or one of whose figures, contains the text.
    void search(const QString &text);

signals:
    // The series list was rebuilt from the data.
    void seriesListChanged();

protected:
    QWidget *createWindow() override;

private:
    void saveSelection() const;
    void fillList(QTreeWidget *list);
    static void filterList(QTreeWidget *list, const QString &text);

    QDateTime m_fromDate;
    QDateTime m_toDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    int m_groupBy = 0;
    QList<MDCompareSeries> m_applications;
    QSet<QString> m_selection;
};
