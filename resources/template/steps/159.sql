-- updateTo159: the open rows are closed before the rows of version 4 arrive.
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('USD', 'USD', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('MXN', 'MXN', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('CAD', 'CAD', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('GBP', 'GBP', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('EUR', 'EUR', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('CHF', 'CHF', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('NOK', 'NOK', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('AUD', 'AUD', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('NZD', 'NZD', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('JPY', 'JPY', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('MXN', 'MXP', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('DKK', 'DKK', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('SEK', 'SEK', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('CNY', 'CNY', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('SGD', 'SGD', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('HKD', 'HKD', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('RUB', 'RUB', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('INR', 'INR', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('IDR', 'IDR', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('ILS', 'ILS', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('ZAR', 'ZAR', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('SAR', 'SAR', 4);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('AED', 'AED', 4);
UPDATE 'tiers' SET to_date = '31-10-2012' WHERE to_date IS NULL;
.lines ../../tiers/Tiers.v4
UPDATE 'tiers' SET version = 4 WHERE version IS NULL;
INSERT OR REPLACE INTO schema (id, version) VALUES (12, '1.5.9');
