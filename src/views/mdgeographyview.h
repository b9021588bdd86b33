#pragma once

#include <QWidget>

class MDMapView;
class MDSegmentedControl;
class QStackedWidget;
class QToolButton;
class QTreeView;

// Geography's widgets: the filter button and the map/countries switch on top, then the world map
// or the country table with flags.
class MDGeographyView : public QWidget
{
    Q_OBJECT

public:
    explicit MDGeographyView(QWidget *parent = nullptr);

    QToolButton *filterButton() const;
    MDSegmentedControl *changeViewButton() const;

    QWidget *mapPart() const { return m_mapPart; }
    MDMapView *mapView() const { return m_mapView; }
    QTreeView *countryTable() const { return m_countryTable; }

    // Shows the map (0) or the country table (1).
    void showPart(int segment);
    QWidget *shownPart() const;

private:
    class MDViewBar *m_bar = nullptr;
    QStackedWidget *m_parts = nullptr;
    QWidget *m_mapPart = nullptr;
    MDMapView *m_mapView = nullptr;
    QTreeView *m_countryTable = nullptr;
};
