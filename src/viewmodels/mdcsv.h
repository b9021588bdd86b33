#pragma once

#include <QString>
#include <QStringList>

// CSV text of the exports: every field in double quotes, a double quote inside a field doubled
// (RFC 4180), fields separated by commas, each line ended by a line feed.
class MDCsv
{
public:
    static QString field(const QString &text);
    static QString line(const QStringList &fields);

    // The count format with up to three decimals, in US English whatever the user's locale
    // ("1,234.5"): an exported file reads the same on every machine.
    static QString decimalString(double value);

    // Replaces the file at path with text in UTF-8 in one step: the old file stays whole when
    // the write fails. Answers whether the file was written; when not, `error` gets the system's
    // reason.
    static bool writeFile(const QString &path, const QString &text, QString *error = nullptr);

private:
    MDCsv() = delete;
};
