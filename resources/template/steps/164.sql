-- updateTo164: the file frees its pages incrementally. A template is given that mode at its
-- creation, at the top of tables.sql (a file can take it only before its first table exists);
-- an older file is converted by a VACUUM after the update.
INSERT OR REPLACE INTO schema (id, version) VALUES (17, '1.6.4');
