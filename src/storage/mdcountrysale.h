/*
 * Adds a country's name and code to the figures inherited from MDSale; sorting compares the name
 * only, never the code.
 */
#pragma once

#include "mdsale.h"

// The figure set of one country.
class MDCountrySale : public MDSale
{
public:
    int compareName(const MDCountrySale &other) const;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &code() const { return m_code; }
    void setCode(const QString &code) { m_code = code; }

private:
    QString m_name;
    QString m_code;
};
