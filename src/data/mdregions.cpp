/*
 * Holds the fixed country lists of the two named regions and their quoted form for SQL. Each is
 * built once on first use and then returned by reference or copy.
 */
#include "mdregions.h"

namespace {

const QStringList &europe()
{
    // GB is not among them.
    static const QStringList list = {"AT", "BE", "BG", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
                                     "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE"};
    return list;
}

const QStringList &americas()
{
    // CA and MX are not among them.
    static const QStringList list = {"AI", "AG", "AR", "BS", "BB", "BZ", "BM", "BO", "BR", "IO", "KY", "CL", "CO",
                                     "CR", "DM", "DO", "EC", "SV", "GD", "GT", "GY", "HN", "JM", "MS", "NI", "PA",
                                     "PY", "PE", "KN", "LC", "VC", "SR", "TT", "TC", "US", "UY", "VE"};
    return list;
}

// Worked: {"AT", "BE"} becomes 'AT', 'BE'.
QString quoted(const QStringList &codes)
{
    QStringList parts;
    for (const QString &code : codes)
        parts << QLatin1Char('\'') + code + QLatin1Char('\'');
    return parts.join(QStringLiteral(", "));
}

} // namespace

const QStringList &MDRegions::codes(const QString &region)
{
    // For an unknown name the reference points to this static empty list, which stays valid for
    // the whole process.
    static const QStringList none;
    if (region == QLatin1String("EUROPE"))
        return europe();
    if (region == QLatin1String("AMERICAS"))
        return americas();
    return none;
}

QString MDRegions::sqlList(const QString &region)
{
    // Each list is quoted once. Any other name, including "europe" in lower case, gets a null text
    // rather than an empty one, so callers can tell it apart with isNull().
    static const QString europeList = quoted(europe());
    static const QString americasList = quoted(americas());
    if (region == QLatin1String("EUROPE"))
        return europeList;
    if (region == QLatin1String("AMERICAS"))
        return americasList;
    return QString();
}
