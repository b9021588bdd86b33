-- updateTo163: the store's review id, where a review was read from and the seller's reply.
ALTER TABLE reviews ADD COLUMN review_id TEXT;
ALTER TABLE reviews ADD COLUMN source INTEGER;
ALTER TABLE reviews ADD COLUMN reply_id TEXT;
ALTER TABLE reviews ADD COLUMN reply_text TEXT;
ALTER TABLE reviews ADD COLUMN reply_date TEXT;
ALTER TABLE reviews ADD COLUMN reply_state TEXT;
CREATE INDEX 'reviews_review_id_index' ON 'reviews' ('application_id', 'review_id');
ALTER TABLE ratings ADD COLUMN rating_count INTEGER;
UPDATE ratings SET rating_count = stars_5 + stars_4 + stars_3 + stars_2 + stars_1;
ALTER TABLE stores ADD COLUMN country_code TEXT;
-- The updater reads the same file (the resource Storefronts.tsv) row by row.
CREATE TEMP TABLE storefront_codes (id INTEGER PRIMARY KEY, country_code TEXT);
.tsv ../../reference/storefronts.tsv storefront_codes id country_code
UPDATE stores SET country_code = (SELECT c.country_code FROM storefront_codes c WHERE c.id = stores.id);
DROP TABLE storefront_codes;
INSERT OR REPLACE INTO schema (id, version) VALUES (16, '1.6.3');
