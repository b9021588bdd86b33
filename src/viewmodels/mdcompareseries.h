#pragma once

#include "storage/mdapplication.h"

#include <QString>
#include <QStringList>

// One compared series: a product and one of its figures (the index in figureNames(): 0 total,
// 1 downloads, 2 sales, 3 updates, 4 revenue).
class MDCompareSeries
{
public:
    MDCompareSeries() = default;
    MDCompareSeries(const MDApplication &application, int type, const QString &typeName)
        : m_application(application)
        , m_type(type)
        , m_name(QStringLiteral("%1 - %2").arg(application.name(), typeName))
    {
    }

    // The figures a series can follow, by index; the names go into the series' names and the
    // saved choices.
    static const QStringList &figureNames()
    {
        static const QStringList names = {QStringLiteral("Total"), QStringLiteral("Downloads"), QStringLiteral("Sales"),
                                          QStringLiteral("Updates"), QStringLiteral("Revenue")};
        return names;
    }

    const MDApplication &application() const { return m_application; }
    int type() const { return m_type; }
    // "product - figure".
    const QString &name() const { return m_name; }
    // "identifier_type", the key of the saved selection.
    QString key() const { return keyFor(m_application.identifier(), m_type); }
    static QString keyFor(qint64 product, int type) { return QStringLiteral("%1_%2").arg(product).arg(type); }

private:
    MDApplication m_application;
    int m_type = 0;
    QString m_name;
};
