-- updateTo153
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('USD', 'USD', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('MXN', 'MXN', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('CAD', 'CAD', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('GBP', 'GBP', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('EUR', 'EUR', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('CHF', 'CHF', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('NOK', 'NOK', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('AUD', 'AUD', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('NZD', 'NZD', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('JPY', 'JPY', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('MXN', 'MXP', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('DKK', 'DKK', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('SEK', 'SEK', 3);
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('CNY', 'CNY', 3);
.lines ../../tiers/Tiers.v3
UPDATE 'tiers' SET version = 3 WHERE version IS NULL;
UPDATE 'tiers' SET to_date = '01-03-2012' WHERE from_date = '2011-07-20';
INSERT OR REPLACE INTO schema (id, version) VALUES (11, '1.5.3');
