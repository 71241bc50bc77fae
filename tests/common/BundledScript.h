#pragma once

#include <QFile>
#include <QString>

// The text of one of the SQL scripts the program's databases are made from (SQL_DIR names
// their folder).
inline QString bundledScript(const QString &name) {
    QFile file(QStringLiteral(SQL_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}
