/*
 * Splits a command's argument list into value options, flags and positional arguments in one pass.
 * The constructor fixes which names take a value and which are flags. Each parse call clears the
 * previous results first, so one object can parse again.
 */
#include "clioptions.h"

CliOptions::CliOptions(const QStringList &valueOptions, const QStringList &flags)
    : m_valueOptions(valueOptions.cbegin(), valueOptions.cend())
    , m_flags(flags.cbegin(), flags.cend())
{
}

bool CliOptions::parse(const QStringList &arguments)
{
    m_values.clear();
    m_flagsSet.clear();
    m_positional.clear();
    m_error.clear();
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Any argument not starting with a dash, a lone "-", and anything after "--" are
        // positional; for example "out.csv" and "-" both land in m_positional.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            m_positional << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString option = argument;
        QString value;
        bool inlineValue = false;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // Only a long option splits at its first "=": "--by=week" gives option "--by" and value
        // "week", while "-b=week" stays whole as the option text.
        if (argument.startsWith(QLatin1String("--")) && equals > 0) {
            option = argument.left(equals);
            value = argument.mid(equals + 1);
            inlineValue = true;
        }
        // A flag written with "=value" does not count as the flag. It falls through to the value
        // options, and if it is not one of them, the whole argument is reported as unknown.
        if (m_flags.contains(option) && !inlineValue) {
            m_flagsSet.insert(option);
        } else if (m_valueOptions.contains(option)) {
            if (!inlineValue) {
                if (i + 1 >= arguments.size()) {
                    m_error = QStringLiteral("option %1 needs a value").arg(option);
                    return false;
                }
                value = arguments[++i];
            }
            // Repeating a value option is refused rather than letting the last value win; a caller
            // that needs repeats has to collect them before parsing.
            if (m_values.contains(option)) {
                m_error = QStringLiteral("option %1 given twice").arg(option);
                return false;
            }
            m_values.insert(option, value);
        } else {
            m_error = QStringLiteral("unknown option %1").arg(argument);
            return false;
        }
    }
    return true;
}
