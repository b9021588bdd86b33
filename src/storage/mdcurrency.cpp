/*
 * Maps each display currency to its ISO code, symbol and sales column through one table indexed by
 * the Code value, and turns the stored setting or an ISO code into a currency.
 */
#include "mdcurrency.h"

#include "platform/settings.h"

namespace {

struct Entry {
    const char *iso;
    const char *symbol;
    const char *column;
};

// Indexed by MDCurrency::Code.
constexpr Entry kCurrencies[MDCurrency::kCount] = {
    {"USD", "$", "royalty_in_usd"}, {"EUR", "€", "royalty_in_eur"}, {"GBP", "£", "royalty_in_gbp"},
    {"JPY", "¥", "royalty_in_jpy"}, {"AUD", "$", "royalty_in_aud"}, {"CAD", "$", "royalty_in_cad"},
};

} // namespace

MDCurrency MDCurrency::display()
{
    return fromIndex(Settings::intValue(QStringLiteral("Currency"), 0));
}

MDCurrency MDCurrency::fromIndex(int index)
{
    // Out-of-range indexes, such as -1 or 6, fall back to USD, so every MDCurrency built here
    // indexes kCurrencies within bounds.
    return MDCurrency(index >= 0 && index < kCount ? Code(index) : USD);
}

bool MDCurrency::fromCode(const QString &code, MDCurrency *currency)
{
    for (int i = 0; i < kCount; ++i) {
        if (code == QLatin1String(kCurrencies[i].iso)) {
            *currency = MDCurrency(Code(i));
            return true;
        }
    }
    return false;
}

QString MDCurrency::isoCode() const
{
    return QString::fromLatin1(kCurrencies[m_code].iso);
}

QString MDCurrency::symbol() const
{
    // The table holds the symbols as UTF-8 bytes, so reading them as Latin-1 would garble the
    // euro, pound and yen signs.
    return QString::fromUtf8(kCurrencies[m_code].symbol);
}

QString MDCurrency::column() const
{
    return QString::fromLatin1(kCurrencies[m_code].column);
}
