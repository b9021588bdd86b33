-- Reference rows. The identifiers are the store's own: they go into review and chart requests.
-- categories.tsv lacks Newsstand (29721), which the 1.5.0 step inserts.
.tsv ../reference/storefronts.tsv stores id name
.tsv ../reference/pops.tsv pops id name
.tsv ../reference/categories.tsv categories id genre_id name type_id
