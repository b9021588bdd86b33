#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The arguments of one command: options with a value ("--from 2024-01-01" or
// "--from=2024-01-01"), flags ("--no-notifications") and positional arguments ("--" ends the
// options). Unknown options and missing values are errors, never guesses.
class CliOptions
{
public:
    CliOptions(const QStringList &valueOptions, const QStringList &flags = QStringList());

    // False with error() set when the arguments do not fit.
    bool parse(const QStringList &arguments);
    QString error() const { return m_error; }

    bool isSet(const QString &option) const { return m_values.contains(option) || m_flagsSet.contains(option); }
    QString value(const QString &option) const { return m_values.value(option); }
    const QStringList &positional() const { return m_positional; }

private:
    QSet<QString> m_valueOptions;
    QSet<QString> m_flags;
    QHash<QString, QString> m_values;
    QSet<QString> m_flagsSet;
    QStringList m_positional;
    QString m_error;
};
