/*
 * A plain value pair of a country's code and name; the two-argument constructor takes the code
 * first, the reverse of the order the members are declared in.
 */
#pragma once

#include <QString>

// A country of the reference list.
class MDCountry
{
public:
    MDCountry() = default;
    MDCountry(const QString &code, const QString &name) : m_name(name), m_code(code) {}

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &code() const { return m_code; }
    void setCode(const QString &code) { m_code = code; }

private:
    QString m_name;
    QString m_code;
};
