#include "mdcsv.h"

#include "storage/mddate.h"

#include <QSaveFile>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

QString MDCsv::field(const QString &text)
{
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
    // ICU formatters are costly to make and not thread-safe: one per thread.
    thread_local std::unique_ptr<icu::DecimalFormat> format;
    thread_local bool failed = false;
    if (!format && !failed) {
        UErrorCode status = U_ZERO_ERROR;
        auto *symbols = new icu::DecimalFormatSymbols(icu::Locale(MDDate::userLocaleName().constData()), status);
        format = std::make_unique<icu::DecimalFormat>(icu::UnicodeString::fromUTF8("#,##0.###"), symbols, status);
        if (U_FAILURE(status)) {
            format.reset();
            failed = true;
        }
    }
    if (!format)
        return QString::number(value, 'f', 3);
    icu::UnicodeString out;
    format->format(value, out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

bool MDCsv::writeFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
