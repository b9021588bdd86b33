-- The tables and rows before this file are the layout of 1.3.9, the state the steps start from.
INSERT OR REPLACE INTO schema (id, version) VALUES (1, '1.3.9');
