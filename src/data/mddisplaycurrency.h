#pragma once

#include <QString>

// The display currency the setting "Currency" chooses: the `sales` column (and summary column)
// money figures are summed from, and the symbol written before amounts. Read from the setting
// at every call, so a change needs no reload.
class MDDisplayCurrency
{
public:
    // "royalty_in_usd" for 0, absent or any value out of range; then eur, gbp, jpy, aud, cad.
    static QString column();
    static QString symbol();

private:
    MDDisplayCurrency() = delete;
};
