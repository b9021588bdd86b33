-- updateTo151 changes a setting only.
INSERT OR REPLACE INTO schema (id, version) VALUES (9, '1.5.1');
