#pragma once

#include <QWidget>

class MDSegmentedControl;
class QGridLayout;
class QToolButton;

// The bar on top of a view: the filter button on the left, the view switch in the middle, a
// thin rule below.
class MDViewBar : public QWidget
{
    Q_OBJECT

public:
    explicit MDViewBar(const QString &filterToolTip, QWidget *parent = nullptr);

    QToolButton *filterButton() const { return m_filterButton; }
    MDSegmentedControl *changeViewButton() const { return m_changeViewButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_filterButton = nullptr;
    MDSegmentedControl *m_changeViewButton = nullptr;
    QGridLayout *m_barLayout = nullptr;
};
