-- updateTo167: the indexes of the sales rows by country and by type, country and day go: the views
-- read those questions from the summary tables, and every import and merge paid for both.
DROP INDEX IF EXISTS sales_tcd_index;
DROP INDEX IF EXISTS sales_cd_index;
INSERT OR REPLACE INTO schema (id, version) VALUES (20, '1.6.7');
