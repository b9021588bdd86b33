#!/usr/bin/env python3
"""Writes the price-tier sources: template/tiers_base.sql (versions 1 and 2 with their currency
mappings) and tiers/Tiers.v3, tiers/Tiers.v4, tiers/Tiers.cny.

The outputs are checked in; run this again after changing a figure or a rule below:

    python3 resources/generator/mktiers.py resources

Which figures are the store's own and how the rest are derived is written down in
resources/README.md; keep the two in step.

All amounts are integers in minor units (cents, or whole yen), so every figure is written with
exactly the digits a report prints and a real read back from a report compares equal.
"""
import sys
from fractions import Fraction
from pathlib import Path

TIERS = range(1, 86)
DISPLAY = ("USD", "EUR", "GBP", "JPY", "AUD", "CAD")
WHOLE = {"JPY"}  # amounts in whole units; every other currency has two decimals

V1_FROM, V1_TO = "10-07-2008", "14-07-2011"  # 1.4.1 rewrites this to_date to 2011-07-20
V2_FROM = "2011-07-20"  # 1.5.3 closes rows with this from_date at 01-03-2012
V3_FROM = "01-03-2012"
V4_FROM = "01-11-2012"
CNY_FROM = "15-07-2011"

# --- Figures of the store (reference README and the 1.5.2 step) ------------------------------

# Early-2010 reports (version 1): tier -> currency -> (price, proceeds), in cents.
KNOWN_V1 = {
    1: {"USD": (99, 70), "CAD": (99, 70), "GBP": (59, 36), "EUR": (79, 48)},
    2: {"USD": (199, 140), "CAD": (199, 140), "GBP": (119, 72), "EUR": (159, 97)},
}

# The CNY rows the 1.5.2 step gives: price, royalty, then the six display currencies.
KNOWN_CNY = {
    1: (69, 42, {"USD": 70, "EUR": 48, "GBP": 42, "JPY": 60, "AUD": 63, "CAD": 70}),
    2: (149, 91, {"USD": 140, "EUR": 97, "GBP": 91, "JPY": 119, "AUD": 127, "CAD": 140}),
    43: (2999, 1825, {"USD": 3010, "EUR": 2069, "GBP": 1825, "JPY": 2590, "AUD": 2863, "CAD": 3010}),
    60: (6999, 4260, {"USD": 7000, "EUR": 4869, "GBP": 4260, "JPY": 5950, "AUD": 6999, "CAD": 7000}),
    85: (69999, 42608, {"USD": 70000, "EUR": 48695, "GBP": 42608, "JPY": 59500, "AUD": 66818,
                        "CAD": 70000}),
}


def usd_price(n):
    """Customer price of tier n in US cents."""
    if n <= 50:
        return n * 100 - 1
    if n <= 60:
        return 5499 + (n - 51) * 500
    if n <= 75:
        return 10999 + (n - 61) * 1000
    return [29999, 34999, 39999, 44999, 49999, 59999, 69999, 79999, 89999, 99999][n - 76]


def usd_proceeds(n):
    """70 % of the price taken as the next whole dollar, in cents."""
    return 70 * ((usd_price(n) + 1) // 100)


# --- Derivation ratios --------------------------------------------------------------------------

def cents(currency):
    return 1 if currency in WHOLE else 100


# Proceeds in a display currency per US cent of proceeds, from the highest known tier.
V1_RATIO = {
    "USD": Fraction(1),
    "CAD": Fraction(140, 140),
    "EUR": Fraction(97, 140),
    "GBP": Fraction(72, 140),
    # No version-1 yen or Australian-dollar figure is known: the only known ratios, those of the
    # CNY rows, serve.
    "JPY": Fraction(59500, 70000),
    "AUD": Fraction(66818, 70000),
}
V2_RATIO = {c: Fraction(KNOWN_CNY[85][2][c], 70000) for c in DISPLAY}

# Customer currencies that are no display currency: no figure of the store is known at all. Their
# proceeds are the US-dollar proceeds at an assumed exchange rate of 2012 (units per US dollar).
ASSUMED_RATE = {
    "CHF": Fraction("0.95"), "NOK": Fraction("5.90"), "DKK": Fraction("5.75"),
    "SEK": Fraction("6.90"), "NZD": Fraction("1.25"), "MXN": Fraction("13.00"),
    "CNY": Fraction("6.30"), "SGD": Fraction("1.25"), "HKD": Fraction("7.75"),
    "RUB": Fraction("31.00"), "INR": Fraction("55.00"), "IDR": Fraction("9400"),
    "ILS": Fraction("3.90"), "ZAR": Fraction("8.20"), "SAR": Fraction("3.75"),
    "AED": Fraction("3.67"),
}
ASSUMED_RATE["MXP"] = ASSUMED_RATE["MXN"]

# Price over proceeds, relative to the US dollar's, shown by the known rows (value-added tax in
# the price); 1 where no price of the currency is known.
V1_PRICE_FACTOR = {
    "EUR": Fraction(159 * 140, 97 * 199),
    "GBP": Fraction(119 * 140, 72 * 199),
}
CNY_PRICE_FACTOR = Fraction(69999 * 70000, 42608 * 99999)


def rnd(value):
    """Half up, for positive amounts."""
    return int(value + Fraction(1, 2))


def display(version, n):
    """The tier's proceeds in the six display currencies, in minor units."""
    if version == 1:
        known = KNOWN_V1.get(n, {})
        return {c: known[c][1] if c in known else
                rnd(usd_proceeds(n) * V1_RATIO[c]) for c in DISPLAY}
    if n in KNOWN_CNY:
        return dict(KNOWN_CNY[n][2])
    return {c: rnd(usd_proceeds(n) * V2_RATIO[c]) for c in DISPLAY}


def derived_price(n, royalty, factor=Fraction(1)):
    # The price keeps the US dollar's ratio of price to proceeds, times the tax factor.
    return rnd(Fraction(usd_price(n), usd_proceeds(n)) * royalty * factor)


class Row:
    def __init__(self, tier, currency, price, royalty, shown, frm, to=None, version=None,
                 amounts_of=None):
        self.tier, self.currency = str(tier), currency
        self.price, self.royalty, self.shown = price, royalty, shown
        self.frm, self.to, self.version = frm, to, version
        # Currency whose minor units price and royalty are in (a copy carries another's figures).
        self.amounts_of = amounts_of or currency


def row(version, currency, n, frm, to=None, stamp=None):
    shown = display(version, n)
    if currency in DISPLAY:
        royalty = shown[currency]
        if version == 1 and currency in KNOWN_V1.get(n, {}):
            price = KNOWN_V1[n][currency][0]
        elif currency == "USD":
            price = usd_price(n)
        else:
            factor = V1_PRICE_FACTOR.get(currency, Fraction(1)) if version == 1 else Fraction(1)
            price = derived_price(n, royalty, factor)
    else:
        royalty = rnd(usd_proceeds(n) * ASSUMED_RATE[currency] * cents(currency) / 100)
        price = derived_price(n, royalty)
    return Row(n, currency, price, royalty, shown, frm, to, stamp)


def copy_as(source, currency):
    return Row(source.tier, currency, source.price, source.royalty, source.shown, source.frm,
               source.to, source.version, source.currency)


def cny_step_row(n):
    """The 1.5.2 step's form: the royalty column holds the tier's sterling proceeds."""
    shown = display(3, n)
    if n in KNOWN_CNY:
        price, royalty, _ = KNOWN_CNY[n]
    else:
        royalty = shown["GBP"]
        price = derived_price(n, royalty, CNY_PRICE_FACTOR)
    assert royalty == shown["GBP"]
    return Row(n, "CNY", price, royalty, shown, CNY_FROM, amounts_of="GBP")


# --- Text --------------------------------------------------------------------------------------

def amount(value, currency):
    if currency in WHOLE:
        return str(value)
    return f"{value // 100}.{value % 100:02d}"


def values(r):
    shown = ", ".join(amount(r.shown[c], c) for c in DISPLAY)
    return (f"'{r.tier}', '{r.currency}', {amount(r.price, r.amounts_of)}, "
            f"{amount(r.royalty, r.amounts_of)}, {shown}, '{r.frm}'")


COLUMNS = ("tier, currency_code, price, royalty, royalty_in_usd, royalty_in_eur, royalty_in_gbp, "
           "royalty_in_jpy, royalty_in_aud, royalty_in_cad, from_date")


def resource_line(r):
    """A line of a tier resource: no version, no to_date, as the updater expects."""
    return f"INSERT INTO tiers ({COLUMNS}) VALUES ({values(r)})"


def base_statement(r):
    to = "NULL" if r.to is None else f"'{r.to}'"
    return (f"INSERT INTO tiers ({COLUMNS}, to_date, version) VALUES ({values(r)}, {to}, "
            f"{r.version});")


# --- Content -----------------------------------------------------------------------------------

# Versions 1 and 2 of the template's base. The early reports state the proceeds of NOK, SEK, DKK
# and CHF customers in EUR, of NZD customers in AUD and of MXN customers in USD.
BASE_MAPPINGS = {
    1: [("USD", "USD"), ("CAD", "CAD"), ("GBP", "GBP"), ("EUR", "EUR"), ("AUD", "AUD"),
        ("JPY", "JPY"), ("NOK", "EUR"), ("SEK", "EUR"), ("DKK", "EUR"), ("CHF", "EUR"),
        ("NZD", "AUD"), ("MXN", "USD")],
    # MXN gets its version-2 mapping (to MXP) from the 1.4.1 step, CNY from the 1.5.2 step; a
    # second MXN row here would count Mexican sales twice in the revenue-by-currency join.
    2: [("USD", "USD"), ("CAD", "CAD"), ("GBP", "GBP"), ("EUR", "EUR"), ("AUD", "AUD"),
        ("JPY", "JPY"), ("NOK", "EUR"), ("SEK", "EUR"), ("DKK", "EUR"), ("CHF", "EUR"),
        ("NZD", "AUD")],
}

V3_TIER_CURRENCIES = ["USD", "MXN", "CAD", "GBP", "EUR", "CHF", "NOK", "AUD", "NZD", "JPY", "MXP",
                      "DKK", "SEK"]  # CNY of version 3: the stamped rows of 1.5.2, plus below
V4_TIER_CURRENCIES = V3_TIER_CURRENCIES + ["CNY", "SGD", "HKD", "RUB", "INR", "IDR", "ILS", "ZAR",
                                           "SAR", "AED"]


def base_rows():
    rows = []
    for version, frm, to in ((1, V1_FROM, V1_TO), (2, V2_FROM, None)):
        for currency in ["USD", "CAD", "GBP", "EUR", "AUD", "JPY"]:
            rows += [row(version, currency, n, frm, to, version) for n in TIERS]
        # 1.4.3 maps CHF to CHF in every version, so CHF keeps the EUR-stated figures under its
        # own code and a CHF line finds the same tier before and after that step.
        rows += [copy_as(r, "CHF") for r in rows if r.version == version and r.currency == "EUR"]
    rows += [row(2, "MXP", n, V2_FROM, None, 2) for n in TIERS]
    # 1.5.2 maps CNY for version 2 but its rows are stamped 3 by 1.5.3: version 2 needs its own.
    rows += [row(2, "CNY", n, V2_FROM, None, 2) for n in TIERS]
    return rows


def v3_rows():
    rows = [row(3, c, n, V3_FROM) for c in V3_TIER_CURRENCIES for n in TIERS]
    # Yuan-stated rows beside the step's sterling-stated ones, as in versions 2 and 4.
    rows += [row(3, "CNY", n, V3_FROM) for n in TIERS]
    return rows


def v4_rows():
    return [row(4, c, n, V4_FROM) for c in V4_TIER_CURRENCIES for n in TIERS]


# --- Checks: a fault here must stop the generation, not reach the template --------------------

def check(rows_by_version, mappings):
    for version, rows in rows_by_version.items():
        by_currency = {}
        for r in rows:
            by_currency.setdefault(r.currency, []).append(r)
        for currency, rs in by_currency.items():
            tiers = [r.tier for r in rs]
            assert sorted(set(tiers), key=int) == [str(n) for n in TIERS] and \
                len(tiers) % 85 == 0, (version, currency)
        for report, tier_currency_list in mappings[version].items():
            answers = {}
            for tc in tier_currency_list:
                assert tc in by_currency, (version, report, tc)
                for r in by_currency[tc]:
                    answer = (r.tier, tuple(r.shown[c] for c in DISPLAY))
                    key = Fraction(r.royalty, cents(r.amounts_of))
                    assert answers.setdefault(key, answer) == answer, \
                        f"ambiguous look-up v{version} {report} {amount(r.royalty, r.amounts_of)}"
        groups = {}
        for r in rows:
            assert r.price > 0 and r.royalty > 0, (version, r.currency, r.tier)
            groups.setdefault((r.currency, r.amounts_of), []).append(r)
        for key, rs in groups.items():
            assert [r.tier for r in rs] == [str(n) for n in TIERS], (version, key)
            for a, b in zip(rs, rs[1:]):
                assert a.royalty < b.royalty and a.price < b.price, (version, key, b.tier)


def final_mappings(base):
    """Report currency -> tier currencies per version, as they stand after every step."""
    m = {v: {} for v in (1, 2, 3, 4)}
    for version, pairs in base.items():
        for report, tier in pairs:
            m[version].setdefault(report, []).append("CHF" if report == "CHF" else tier)
    m[2].setdefault("MXN", []).append("MXP")  # 1.4.1
    m[2].setdefault("CNY", []).append("CNY")  # 1.5.2
    v3 = [("USD", "USD"), ("MXN", "MXN"), ("CAD", "CAD"), ("GBP", "GBP"), ("EUR", "EUR"),
          ("CHF", "CHF"), ("NOK", "NOK"), ("AUD", "AUD"), ("NZD", "NZD"), ("JPY", "JPY"),
          ("MXN", "MXP"), ("DKK", "DKK"), ("SEK", "SEK"), ("CNY", "CNY")]
    v4 = v3 + [(c, c) for c in ("SGD", "HKD", "RUB", "INR", "IDR", "ILS", "ZAR", "SAR", "AED")]
    for version, pairs in ((3, v3), (4, v4)):
        for report, tier in pairs:
            m[version].setdefault(report, []).append(tier)
    return m


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: mktiers.py RESOURCES_DIR")
    root = Path(argv[1])
    base = base_rows()
    cny = [cny_step_row(n) for n in TIERS]
    v3, v4 = v3_rows(), v4_rows()
    for r in cny:
        r.version = 3
    check({1: [r for r in base if r.version == 1], 2: [r for r in base if r.version == 2],
           3: v3 + cny, 4: v4}, final_mappings(BASE_MAPPINGS))

    with open(root / "template" / "tiers_base.sql", "w", encoding="utf-8", newline="\n") as out:
        out.write("-- Generated by generator/mktiers.py; change the script, not this file.\n")
        out.write("-- Currency mappings and price tiers of versions 1 and 2, the state before the"
                  " migration steps.\n")
        for version, pairs in BASE_MAPPINGS.items():
            for report, tier in pairs:
                out.write("INSERT INTO currencies (currency_code, tier_currency_code, version) "
                          f"VALUES ('{report}', '{tier}', {version});\n")
        for r in base:
            out.write(base_statement(r) + "\n")
    for name, rows in (("Tiers.v3", v3), ("Tiers.v4", v4), ("Tiers.cny", cny)):
        with open(root / "tiers" / name, "w", encoding="utf-8", newline="\n") as out:
            out.write("".join(resource_line(r) + "\n" for r in rows))


if __name__ == "__main__":
    main(sys.argv)
