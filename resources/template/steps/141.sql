-- updateTo141 (its settings clean-up touches no table).
INSERT INTO currencies (currency_code, tier_currency_code, version) VALUES ('MXN', 'MXP', 2);
UPDATE tiers SET to_date = '2011-07-20' WHERE to_date = '14-07-2011';
INSERT OR REPLACE INTO schema (id, version) VALUES (2, '1.4.0');
INSERT OR REPLACE INTO schema (id, version) VALUES (3, '1.4.1');
