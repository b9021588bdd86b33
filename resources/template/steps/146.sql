-- updateTo146
CREATE INDEX 'sales_tcd_index' ON 'sales' ('type_id', 'country_code', 'date');
CREATE INDEX 'ranks_scapd_index' ON 'ranks' ('store_id', 'category_id', 'application_id', 'pop_id', 'date');
CREATE INDEX 'reviews_app_index' ON 'reviews' ('application_id');
CREATE INDEX 'ratings_app_index' ON 'ratings' ('application_id');
CREATE INDEX 'sales_cd_index' ON 'sales' ('country_code', 'date');
REINDEX;
INSERT OR REPLACE INTO schema (id, version) VALUES (5, '1.4.6');
