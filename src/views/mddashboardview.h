#pragma once

#include <QWidget>

class MDGraphView;
class MDSegmentedControl;
class QStackedWidget;
class QToolButton;
class QTreeView;

// The dashboard's widgets: the filter button and the graphs/details switch on top, then either
// the five graphs (a large one over four small ones) or the details outline.
class MDDashboardView : public QWidget
{
    Q_OBJECT

public:
    explicit MDDashboardView(QWidget *parent = nullptr);

    QToolButton *filterButton() const { return m_filterButton; }
    MDSegmentedControl *changeViewButton() const { return m_changeViewButton; }

    QWidget *graphsPart() const { return m_graphsPart; }
    QTreeView *detailsOutline() const { return m_detailsOutline; }
    // Shows the graphs (0) or the details outline (1).
    void showPart(int segment);
    QWidget *shownPart() const;

    MDGraphView *mainGraph() const { return m_mainGraph; }
    MDGraphView *downloadsGraph() const { return m_downloadsGraph; }
    MDGraphView *salesGraph() const { return m_salesGraph; }
    MDGraphView *updatesGraph() const { return m_updatesGraph; }
    MDGraphView *revenueGraph() const { return m_revenueGraph; }

private:
    QToolButton *m_filterButton = nullptr;
    MDSegmentedControl *m_changeViewButton = nullptr;
    QStackedWidget *m_parts = nullptr;
    QWidget *m_graphsPart = nullptr;
    QTreeView *m_detailsOutline = nullptr;
    MDGraphView *m_mainGraph = nullptr;
    MDGraphView *m_downloadsGraph = nullptr;
    MDGraphView *m_salesGraph = nullptr;
    MDGraphView *m_updatesGraph = nullptr;
    MDGraphView *m_revenueGraph = nullptr;
};
