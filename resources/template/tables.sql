-- Deleted rows leave free pages that the application hands back to the file system a few at a
-- time while it is idle (1.6.4). A new file takes this mode before its first table.
PRAGMA auto_vacuum = INCREMENTAL;

-- Tables of the current layout. Ids of ranks, ratings and reviews are row keys that the database
-- assigns when a row is inserted without one.

CREATE TABLE sales (
    developer TEXT,
    application_name TEXT,
    application_id TEXT,
    apple_id TEXT,
    type_id TEXT,
    units INTEGER,
    currency_code TEXT,
    country_code TEXT,
    price REAL,
    royalty REAL,
    date TEXT,
    royalty_in_usd REAL,
    royalty_in_eur REAL,
    royalty_in_gbp REAL,
    royalty_in_jpy REAL,
    royalty_in_aud REAL,
    royalty_in_cad REAL
);

CREATE TABLE applications (
    id INTEGER PRIMARY KEY,
    name TEXT,
    type TEXT,
    account TEXT
);

CREATE TABLE stores (
    id INTEGER PRIMARY KEY,
    name TEXT
);

CREATE TABLE pops (
    id INTEGER PRIMARY KEY,
    name TEXT
);

CREATE TABLE countries (
    code TEXT PRIMARY KEY,
    name TEXT
);

CREATE TABLE categories (
    id INTEGER PRIMARY KEY,
    genre_id INTEGER,
    name TEXT,
    type_id INTEGER
);

CREATE TABLE ranks (
    id INTEGER PRIMARY KEY,
    store_id INTEGER,
    category_id INTEGER,
    pop_id INTEGER,
    application_id INTEGER,
    place INTEGER,
    date TEXT
);

CREATE TABLE ratings (
    id INTEGER PRIMARY KEY,
    store_id INTEGER,
    application_id INTEGER,
    stars_5 INTEGER,
    stars_4 INTEGER,
    stars_3 INTEGER,
    stars_2 INTEGER,
    stars_1 INTEGER,
    average REAL,
    date TEXT
);

CREATE TABLE reviews (
    id INTEGER PRIMARY KEY,
    store_id INTEGER,
    application_id INTEGER,
    title TEXT,
    name TEXT,
    text TEXT,
    rating INTEGER,
    version TEXT,
    date TEXT,
    is_new INTEGER
);

-- A report currency may map to two tier currencies in one version (MXN to MXN and MXP).
CREATE TABLE currencies (
    currency_code TEXT,
    tier_currency_code TEXT,
    version INTEGER
);

-- Tier rows are found by exact equality of royalty; REAL affinity keeps whole-yen figures real.
CREATE TABLE tiers (
    tier TEXT,
    currency_code TEXT,
    price REAL,
    royalty REAL,
    royalty_in_usd REAL,
    royalty_in_eur REAL,
    royalty_in_gbp REAL,
    royalty_in_jpy REAL,
    royalty_in_aud REAL,
    royalty_in_cad REAL,
    from_date TEXT,
    to_date TEXT,
    version INTEGER
);

CREATE TABLE schema (
    id INTEGER PRIMARY KEY,
    version TEXT
);
