-- updateTo143: every version, so the CHF tier rows of versions 1 and 2 must already be there.
UPDATE currencies SET tier_currency_code = 'CHF' WHERE currency_code = 'CHF';
INSERT OR REPLACE INTO schema (id, version) VALUES (4, '1.4.3');
