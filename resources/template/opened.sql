-- The application adds this index to every database it opens; the template carries it already.
CREATE INDEX IF NOT EXISTS sales_ad_index ON sales (apple_id, date);
