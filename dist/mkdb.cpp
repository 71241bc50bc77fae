// Build step: makes a database file afresh from SQL scripts, over the sqlite3 C API,
// so the build needs no sqlite3 command-line tool.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkdb OUT.db SCRIPT.sql...\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp";
    std::remove(tmp.c_str());
    sqlite3 *db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "mkdb: %s: %s\n", tmp.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    std::string sql = "PRAGMA encoding = 'UTF-8';\nBEGIN;\n";
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "mkdb: cannot read %s\n", argv[i]);
            sqlite3_close(db);
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        sql += text.str();
        sql += "\n";
    }
    sql += "COMMIT;\n";
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "mkdb: %s: %s\n", out.c_str(), error ? error : "unknown error");
        sqlite3_free(error);
        sqlite3_close(db);
        std::remove(tmp.c_str());
        return 1;
    }
    sqlite3_close(db);
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::perror("mkdb: rename");
        return 1;
    }
    return 0;
}
