-- updateTo150
INSERT INTO 'categories' ('id', 'genre_id', 'name', 'type_id') VALUES (29721, 6021, 'Newsstand', 0);
INSERT OR REPLACE INTO schema (id, version) VALUES (8, '1.5.0');
