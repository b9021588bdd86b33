#pragma once

#include <QLocale>
#include <QString>

#include <cmath>
#include <functional>

// Turns a value into the text a chart shows for it (axis labels, map scale). The views hand in
// their count or money format; a chart without one shows whole numbers with grouping.
using MDChartFormatter = std::function<QString(double)>;

inline QString mdDefaultChartFormat(double value)
{
    const QLocale locale;
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return locale.toString(static_cast<qlonglong>(value));
    return locale.toString(value, 'f', 2);
}
