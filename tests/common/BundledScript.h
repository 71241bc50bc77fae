#pragma once

#include <QFile>
#include <QString>

// The text of one of the SQL scripts the program's databases are made from (SQL_DIR names
// their folder; a test run as another user is given copies in KOMPENDOR_TEST_SQL_DIR).
inline QString bundledScript(const QString &name) {
    const QString copies = qEnvironmentVariable("KOMPENDOR_TEST_SQL_DIR");
    QFile file((copies.isEmpty() ? QStringLiteral(SQL_DIR) : copies) + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}
