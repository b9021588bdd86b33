-- updateTo166: the summary table per day and the table per day and product laid out by product
-- first (the template has no sales rows, so both are empty and current as made).
DROP INDEX IF EXISTS sales_by_day_product_ad_index;
DROP TABLE IF EXISTS sales_by_day_product;
CREATE TABLE sales_by_day_product (date TEXT NOT NULL, apple_id TEXT NOT NULL, rows INTEGER NOT NULL, total INTEGER NOT NULL, updates INTEGER NOT NULL, refunds INTEGER NOT NULL, sales INTEGER NOT NULL, royalty_in_usd INTEGER NOT NULL, royalty_in_eur INTEGER NOT NULL, royalty_in_gbp INTEGER NOT NULL, royalty_in_jpy INTEGER NOT NULL, royalty_in_aud INTEGER NOT NULL, royalty_in_cad INTEGER NOT NULL, PRIMARY KEY (apple_id, date)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sales_by_day_product_date_index ON sales_by_day_product (date);
CREATE TABLE IF NOT EXISTS sales_by_day (date TEXT NOT NULL, rows INTEGER NOT NULL, total INTEGER NOT NULL, updates INTEGER NOT NULL, refunds INTEGER NOT NULL, sales INTEGER NOT NULL, royalty_in_usd INTEGER NOT NULL, royalty_in_eur INTEGER NOT NULL, royalty_in_gbp INTEGER NOT NULL, royalty_in_jpy INTEGER NOT NULL, royalty_in_aud INTEGER NOT NULL, royalty_in_cad INTEGER NOT NULL, group_royalty_in_usd INTEGER NOT NULL, group_royalty_in_eur INTEGER NOT NULL, group_royalty_in_gbp INTEGER NOT NULL, group_royalty_in_jpy INTEGER NOT NULL, group_royalty_in_aud INTEGER NOT NULL, group_royalty_in_cad INTEGER NOT NULL, group_rows INTEGER NOT NULL, PRIMARY KEY (date)) WITHOUT ROWID;
INSERT OR REPLACE INTO schema (id, version) VALUES (19, '1.6.6');
