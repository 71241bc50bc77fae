-- The document list of a document base: the file name and its folder below the base's root.
-- The schema version: a file made by an older program has a lower one and is brought up to
-- this schema when the program starts.
PRAGMA user_version = 1;

CREATE TABLE dokumenty (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nazwa VARCHAR(200) NOT NULL,
    patch VARCHAR(255) NOT NULL
);
CREATE INDEX dokumenty_nazwa ON dokumenty (nazwa);
