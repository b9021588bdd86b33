#pragma once

#include <QString>
#include <QStringList>

// The two regions the Money view names, each a fixed list of countries; any other region name is
// one country's code. The one home of these lists.
class MDRegions
{
public:
    // The countries of "EUROPE" or "AMERICAS" (exact case); empty for any other name.
    static const QStringList &codes(const QString &region);
    // The same list quoted for an SQL `IN ( )`, "'AT', 'BE', ..."; a null text for any other name.
    static QString sqlList(const QString &region);

private:
    MDRegions() = delete;
};
