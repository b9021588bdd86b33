/*
 * Turns an MDViewTitle into text: heading() joins product and view, rangeText() writes the two
 * dates for reading, and fileName() builds an export name from cleaned words and ISO dates.
 */
#include "mdviewtitle.h"

#include "storage/mdutilities.h"

#include <QCoreApplication>

namespace {

// Characters that are path separators, reserved on common file systems, or invisible.
QString fileNamePart(const QString &text)
{
    // Control characters and any of the listed characters become '-'. simplified() then trims the
    // ends and collapses runs of whitespace, so "A/B  C." becomes "A-B C" once the dots are
    // stripped.
    QString cleaned;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            cleaned += QLatin1Char('-');
        else
            cleaned += c;
    }
    cleaned = cleaned.simplified();
    // A leading dot hides the file; trailing dots and blanks vanish on some systems.
    while (cleaned.startsWith(QLatin1Char('.')))
        cleaned.remove(0, 1);
    while (cleaned.endsWith(QLatin1Char('.')) || cleaned.endsWith(QLatin1Char(' ')))
        cleaned.chop(1);
    return cleaned;
}

} // namespace

QString MDViewTitle::heading() const
{
    if (product.isEmpty())
        return view;
    if (view.isEmpty())
        return product;
    // The separator pattern is translatable, so the order of product and view can change with the
    // language.
    return QCoreApplication::translate("MDViewTitle", "%1 — %2").arg(product, view);
}

QString MDViewTitle::rangeText() const
{
    if (!hasRange())
        return QString();
    return QCoreApplication::translate("MDViewTitle", "%1 – %2")
        .arg(MDUtilities::localizedMediumDateWithFullMonth(from), MDUtilities::localizedMediumDateWithFullMonth(to));
}

QString MDViewTitle::fileName(const QString &suffix) const
{
    QStringList words;
    if (!product.isEmpty())
        words << fileNamePart(product);
    if (!view.isEmpty())
        words << fileNamePart(view);
    // Words that cleaning left empty, such as "...", are dropped so that the join leaves no stray
    // " - ".
    words.removeAll(QString());
    QString name = words.join(QStringLiteral(" - "));
    if (hasRange()) {
        // ISO dates make exports of the same view sort by their start date.
        const QString dates = QStringLiteral("%1 to %2")
                                  .arg(from.date().toString(Qt::ISODate), to.date().toString(Qt::ISODate));
        name = name.isEmpty() ? dates : name + QLatin1Char(' ') + dates;
    }
    // With no product, no view and no range, a fixed name is used so the result is never just the
    // suffix.
    if (name.isEmpty())
        name = QStringLiteral("Mardel");
    return suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
}
