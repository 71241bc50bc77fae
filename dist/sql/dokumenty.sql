-- The document list of a document base: the file name and its folder below the base's root.
CREATE TABLE dokumenty (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nazwa VARCHAR(200) NOT NULL,
    patch VARCHAR(255) NOT NULL
);
CREATE INDEX dokumenty_nazwa ON dokumenty (nazwa);
