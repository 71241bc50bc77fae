// Writes the server form of the staff file's schema: mkpgschema <kadrel.sql> <output.sql>.
#include "data/DbError.h"
#include "upkeep/ServerSchema.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: mkpgschema <kadrel.sql> <output.sql>\n");
        return 2;
    }
    QFile script(arguments[1]);
    QFile output(arguments[2]);
    if (!script.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "mkpgschema: cannot read %s or write %s\n", argv[1], argv[2]);
        return 1;
    }
    try {
        output.write(ServerSchema(QString::fromUtf8(script.readAll())).script().toUtf8());
    } catch (const DbError &error) {
        std::fprintf(stderr, "mkpgschema: %s\n", error.what());
        return 1;
    }
    return 0;
}
