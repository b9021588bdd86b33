-- updateTo152: the CNY rows come without a version; 1.5.3 stamps them 3.
INSERT INTO 'currencies' ('currency_code', 'tier_currency_code', 'version') VALUES ('CNY', 'CNY', 2);
.lines ../../tiers/Tiers.cny
INSERT OR REPLACE INTO schema (id, version) VALUES (10, '1.5.2');
