#pragma once

#include <QString>

class MDPieChartView;

// What a pie-chart view asks its controller. The percentage handed to the legend and marker
// questions is the slice's value as a share of the sum of all slice values, times 100.
class MDPieChartViewDataSource
{
public:
    virtual ~MDPieChartViewDataSource() = default;

    virtual int numberOfCharts(MDPieChartView *chartView) = 0;
    virtual double chartViewValueForSlice(MDPieChartView *chartView, int slice) = 0;
    virtual QString chartViewTitleForSlice(MDPieChartView *chartView, int slice) = 0;
    virtual QString chartViewLegendTitleForSlice(MDPieChartView *chartView, int slice, double value,
                                                 double percentage) = 0;
    virtual QString chartViewMarkerTitleForSlice(MDPieChartView *chartView, int slice, double value,
                                                 double percentage) = 0;
};
