#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Runs one test function of this test program again as the user nobody, for cases that root,
// who may write anywhere, cannot show. The child gets copies of the program and of the SQL
// scripts in a folder of its own under /tmp, which nobody can enter even when the build lies in a
// folder closed to other users (a clone in /root). Skips when no such user can be had.
inline void runAsNobody(const char *testFunction) {
    QTemporaryDir copies(QStringLiteral("/tmp/kompendor-test-XXXXXX"));
    QVERIFY(copies.isValid());
    QVERIFY(::chmod(QFile::encodeName(copies.path()).constData(), 0755) == 0);
    const QString program =
        copies.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    const QString scripts = copies.filePath(QStringLiteral("sql"));
    QVERIFY(QDir().mkpath(scripts));
    QVERIFY(::chmod(QFile::encodeName(scripts).constData(), 0755) == 0);
    for (const QFileInfo &script : QDir(QStringLiteral(SQL_DIR)).entryInfoList(QDir::Files)) {
        const QString copy = QDir(scripts).filePath(script.fileName());
        QVERIFY(QFile::copy(script.filePath(), copy));
        QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0644) == 0);
    }

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(copies.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KOMPENDOR_TEST_SQL_DIR"), scripts);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), program, QStringLiteral("-platform"),
                 QStringLiteral("offscreen"), QLatin1String(testFunction)});
    if (!child.waitForStarted())
        QSKIP("running as root and setpriv is missing, so no user lacks the rights");
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    if (child.exitCode() == 126 || child.exitCode() == 127)
        QSKIP(qPrintable(QStringLiteral("running as root and nobody cannot run the test: ") +
                         QString::fromLocal8Bit(output)));
    QVERIFY2(child.exitCode() == 0, output.constData());
}
