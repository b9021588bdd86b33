#pragma once

#include <QList>
#include <QWidget>

class MDGraphView;
class MDSegmentedControl;
class MDViewBar;
class QLabel;
class QStackedWidget;
class QToolButton;
class QTreeView;

// The Subscriptions view's widgets: the filter button and the four-way switch on top, the five
// tiles with their change against the previous range, a line of notes (cancellations by
// reason, subscriptions without an exchange rate), then one part: the active subscriptions
// stacked by kind, MRR, the table by subscription or the table by country.
class MDSubscriptionsView : public QWidget
{
    Q_OBJECT

public:
    enum Part { ActivePart, MrrPart, SubscriptionsPart, CountriesPart, PartCount };

    explicit MDSubscriptionsView(QWidget *parent = nullptr);

    QToolButton *filterButton() const;
    MDSegmentedControl *changeViewButton() const;
    MDGraphView *activeGraph() const { return m_activeGraph; }
    MDGraphView *mrrGraph() const { return m_mrrGraph; }
    QTreeView *subscriptionsTable() const { return m_subscriptionsTable; }
    QTreeView *countriesTable() const { return m_countriesTable; }
    // The tile of MDSubscriptionReport::Tile t: its value and its change.
    QLabel *tileValue(int tile) const { return m_tileValues.value(tile); }
    QLabel *tileChange(int tile) const { return m_tileChanges.value(tile); }
    QLabel *notes() const { return m_notes; }

    void showPart(int part);
    int shownPartIndex() const;
    // The graph or the table shown: what Print prints.
    QWidget *printablePart() const;

private:
    QWidget *makeTiles();
    QWidget *makeGraphPart(MDGraphView **graph);
    QTreeView *makeTable(const QString &objectName);

    MDViewBar *m_bar = nullptr;
    QStackedWidget *m_parts = nullptr;
    MDGraphView *m_activeGraph = nullptr;
    MDGraphView *m_mrrGraph = nullptr;
    QTreeView *m_subscriptionsTable = nullptr;
    QTreeView *m_countriesTable = nullptr;
    QList<QLabel *> m_tileValues;
    QList<QLabel *> m_tileChanges;
    QLabel *m_notes = nullptr;
};
