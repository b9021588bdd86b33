/*
 * Maps the integer setting "Currency" to a `sales` column name and to a symbol, through two arrays
 * indexed alike.
 */
#include "mddisplaycurrency.h"

#include "platform/settings.h"

namespace {

int chosen()
{
    const int index = Settings::intValue(QStringLiteral("Currency"), 0);
    // A value below 0 or above 5 becomes 0, which keeps the index inside the two six-entry arrays.
    return index >= 0 && index <= 5 ? index : 0;
}

} // namespace

QString MDDisplayCurrency::column()
{
    static const char *const columns[] = {"royalty_in_usd", "royalty_in_eur", "royalty_in_gbp",
                                          "royalty_in_jpy", "royalty_in_aud", "royalty_in_cad"};
    return QString::fromLatin1(columns[chosen()]);
}

QString MDDisplayCurrency::symbol()
{
    static const char *const symbols[] = {"$", "€", "£", "¥", "$", "$"};
    return QString::fromUtf8(symbols[chosen()]);
}
