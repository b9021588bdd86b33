#pragma once

#include "viewmodels/mdproductreport.h"

#include <QWidget>

class MDGraphsPart;
class MDMapView;
class MDSegmentedControl;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QToolButton;
class QTreeView;

// The widgets of a product's view: the filter button and the four-way switch on top, then the
// information sheet, the five graphs, the world map or the details outline.
class MDApplicationView : public QWidget
{
    Q_OBJECT

public:
    explicit MDApplicationView(QWidget *parent = nullptr);

    QToolButton *filterButton() const;
    MDSegmentedControl *changeViewButton() const;

    QWidget *informationPart() const { return m_informationPart; }
    MDGraphsPart *graphsPart() const { return m_graphsPart; }
    QWidget *mapPart() const { return m_mapPart; }
    MDMapView *mapGraphView() const { return m_mapGraphView; }
    QTreeView *detailsOutline() const { return m_detailsOutline; }

    // Shows the tab of a segment (MDProductReport::Tab).
    void showPart(int segment);
    QWidget *shownPart() const;

    // Fills the information sheet.
    void setInformation(const MDProductReport::Sheet &sheet);
    // The text of a sheet field by its name ("nameField", "totalField", ...), for tests.
    QString fieldText(const QString &field) const;

private:
    QLabel *addField(const QString &name);
    void createInformationPart();
    void addFigureRows(QGridLayout *grid, QWidget *sheet, int firstRow);
    void createMapPart();

    class MDViewBar *m_bar = nullptr;
    QStackedWidget *m_parts = nullptr;
    QWidget *m_informationPart = nullptr;
    MDGraphsPart *m_graphsPart = nullptr;
    QWidget *m_mapPart = nullptr;
    MDMapView *m_mapGraphView = nullptr;
    QTreeView *m_detailsOutline = nullptr;
};
