/*
 * Maps a sidebar row to the name of its icon. Overview views match by exact name; product, reviews
 * and ranks rows match by kind; headings get an empty name.
 */
#include "mdoutlineitem.h"

QString MDOutlineItem::iconName() const
{
    switch (m_type) {
    case Report:
        if (m_name == QLatin1String("Dashboard"))
            return QStringLiteral("Dashboard");
        if (m_name == QLatin1String("Geography"))
            return QStringLiteral("Earth");
        if (m_name == QLatin1String("Money"))
            return QStringLiteral("Money");
        if (m_name == QLatin1String("Compare"))
            return QStringLiteral("Compare");
        if (m_name == QLatin1String("Subscriptions"))
            return QStringLiteral("Subscriptions");
        // The match is exact and case-sensitive, so a view with any other name shows no icon.
        return QString();
    case Product:
        return QStringLiteral("Application");
    case Ratings:
        return QStringLiteral("Reviews");
    case Ranks:
        return QStringLiteral("Ranks");
    default:
        return QString();
    }
}
