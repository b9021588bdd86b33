#pragma once

#include <QList>
#include <QWidget>

class MDGraphView;
class MDSegmentedControl;
class MDViewBar;
class QLabel;
class QStackedWidget;
class QToolButton;

// The Money view's widgets: the filter button and the three-way switch on top, then the graph,
// the region amounts or the currency amounts.
class MDMoneyView : public QWidget
{
    Q_OBJECT

public:
    explicit MDMoneyView(QWidget *parent = nullptr);

    QToolButton *filterButton() const;
    MDSegmentedControl *changeViewButton() const;
    MDGraphView *graph() const { return m_graph; }

    // Shows the graph (0), the regions (1) or the currencies (2).
    void showPart(int segment);
    QWidget *shownPart() const;

    // One amount field per region row and per currency, in the report's order.
    QLabel *regionField(int region) const { return m_regionFields.value(region); }
    QLabel *currencyField(int index) const { return m_currencyFields.value(index); }

private:
    QWidget *makeAmountsPart(const QStringList &titles, const QStringList &subtitles, int columns,
                             QList<QLabel *> *fields, const QString &heading);

    MDViewBar *m_bar = nullptr;
    QStackedWidget *m_parts = nullptr;
    MDGraphView *m_graph = nullptr;
    QList<QLabel *> m_regionFields;
    QList<QLabel *> m_currencyFields;
};
