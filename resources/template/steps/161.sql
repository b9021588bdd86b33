-- updateTo161: the tables of rows set aside (the template holds no rows to move into them).
CREATE TABLE IF NOT EXISTS sales_set_aside (developer TEXT, application_name TEXT, application_id TEXT, apple_id TEXT, type_id TEXT, units INTEGER, currency_code TEXT, country_code TEXT, price REAL, royalty REAL, date TEXT, royalty_in_usd REAL, royalty_in_eur REAL, royalty_in_gbp REAL, royalty_in_jpy REAL, royalty_in_aud REAL, royalty_in_cad REAL, reason TEXT, set_aside_on TEXT);
CREATE TABLE IF NOT EXISTS reviews_set_aside (store_id INTEGER, application_id INTEGER, title TEXT, name TEXT, text TEXT, rating INTEGER, version TEXT, date TEXT, is_new INTEGER, reason TEXT, set_aside_on TEXT);
CREATE TABLE IF NOT EXISTS ratings_set_aside (store_id INTEGER, application_id INTEGER, stars_5 INTEGER, stars_4 INTEGER, stars_3 INTEGER, stars_2 INTEGER, stars_1 INTEGER, average REAL, date TEXT, reason TEXT, set_aside_on TEXT);
CREATE TABLE IF NOT EXISTS ranks_set_aside (store_id INTEGER, category_id INTEGER, application_id INTEGER, pop_id INTEGER, date TEXT, place INTEGER, reason TEXT, set_aside_on TEXT);
INSERT OR REPLACE INTO schema (id, version) VALUES (14, '1.6.1');
