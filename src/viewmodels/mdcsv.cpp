/*
 * Turns fields and lines into CSV text and saves it through QSaveFile, which replaces the target
 * only after the whole text has been written and committed.
 */
#include "mdcsv.h"

#include "storage/mdutilities.h"

#include <QSaveFile>

QString MDCsv::field(const QString &text)
{
    // Example: say "hi" becomes "say ""hi""", and an empty field becomes "".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString MDCsv::line(const QStringList &fields)
{
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += field(fields.at(i));
    }
    out += QLatin1Char('\n');
    return out;
}

QString MDCsv::decimalString(double value)
{
    return MDUtilities::decimalString(value, 0, 3, QByteArrayLiteral("en_US"));
}

bool MDCsv::writeFile(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    // The error text is taken before cancelWriting drops the temporary file, which leaves the
    // target untouched.
    const auto fail = [&] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        return fail();
    // A failed commit also leaves the old file in place.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
