#pragma once

#include <QWidget>

class MDGraphView;
class MDGraphsPart;
class MDSegmentedControl;
class MDViewBar;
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

    QToolButton *filterButton() const;
    MDSegmentedControl *changeViewButton() const;

    QWidget *graphsPart() const;
    QTreeView *detailsOutline() const { return m_detailsOutline; }
    // Shows the graphs (0) or the details outline (1).
    void showPart(int segment);
    QWidget *shownPart() const;

    MDGraphView *mainGraph() const;
    MDGraphView *downloadsGraph() const;
    MDGraphView *salesGraph() const;
    MDGraphView *updatesGraph() const;
    MDGraphView *revenueGraph() const;

private:
    MDViewBar *m_bar = nullptr;
    QStackedWidget *m_parts = nullptr;
    MDGraphsPart *m_graphsPart = nullptr;
    QTreeView *m_detailsOutline = nullptr;
};
