#pragma once

#include <QString>

// The six display currencies: the `sales` column each one's figures are summed from, the symbol
// written with its amounts and its minor unit (the yen has none). The setting "Currency" holds
// the chosen one's index; the Money view also shows revenue earned in each of them.
class MDCurrency
{
public:
    // In the order of the setting "Currency".
    enum Code { USD, EUR, GBP, JPY, AUD, CAD };
    static constexpr int kCount = 6;

    // The display currency, read from "Currency" at every call (any other value: US dollar).
    static MDCurrency display();
    // Index as stored in "Currency"; out of range gives the US dollar.
    static MDCurrency fromIndex(int index);
    // "USD" ... "CAD"; false when the code is not one of the six.
    static bool fromCode(const QString &code, MDCurrency *currency);

    Code code() const { return m_code; }
    QString isoCode() const;   // "JPY"
    QString symbol() const;    // "¥"; the dollars all show "$"
    QString column() const;    // "royalty_in_jpy"
    int fractionDigits() const { return m_code == JPY ? 0 : 2; }

private:
    explicit MDCurrency(Code code) : m_code(code) {}
    Code m_code;
};
