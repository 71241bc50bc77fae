// Build step: makes the full-text index of a document base inside the base's file, from the
// plain-text sources of its documents.
#include "documents/ContentIndex.h"

#include "data/DbError.h"

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkindex BASE.db SOURCE-ROOT\n");
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "mkindex: %s: %s\n", argv[1], sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    int status = 0;
    try {
        ContentIndex::build(db, QString::fromLocal8Bit(argv[2]));
    } catch (const DbError &error) {
        std::fprintf(stderr, "mkindex: %s: %s\n", argv[1], error.what());
        status = 1;
    }
    sqlite3_close(db);
    // A base without its index would pass for a finished one in the next build.
    if (status != 0)
        std::remove(argv[1]);
    return status;
}
