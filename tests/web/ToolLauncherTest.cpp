#include "web/WebPage.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

// The notepad and calculator commands: the Windows path of a tool, and on this desktop the first
// tool found on PATH, started anew and not waited for on every click; a clear message when there
// is none. The tools stand in as scripts that record their start and then keep running.
class ToolLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowsPath_data();
    void windowsPath();
    void startsANewToolOnEveryClick_data();
    void startsANewToolOnEveryClick();
    void noToolFound_data();
    void noToolFound();

private:
    void addStub(const QString &name);
    QStringList started() const;
    void click(int tool);

    QByteArray m_path;
    std::unique_ptr<QTemporaryDir> m_stubs;
    std::unique_ptr<QWidget> m_window;
    WebPage *m_web = nullptr;
};

void ToolLauncherTest::initTestCase() {
    m_path = qgetenv("PATH");
}

void ToolLauncherTest::init() {
    m_stubs = std::make_unique<QTemporaryDir>();
    qputenv("PATH", QFile::encodeName(m_stubs->path()));
    m_window = std::make_unique<QWidget>();
    m_web = new WebPage(
        new QWidget(m_window.get()), [](int) {}, [] { return QString(); }, m_window.get());
}

void ToolLauncherTest::cleanup() {
    // The tools outlive their click; end them by the process ids they logged.
    for (const QString &line : started())
        ::kill(line.section(u' ', 1).toInt(), SIGTERM);
    m_window.reset();
    m_stubs.reset();
    qputenv("PATH", m_path);
}

void ToolLauncherTest::addStub(const QString &name) {
    QFile script(m_stubs->filePath(name));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$(/usr/bin/basename \"$0\") $$\" >> \"$(/usr/bin/dirname "
                 "\"$0\")/started.log\"\nexec /bin/sleep 60\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// "name pid" for every tool started, whole lines only.
QStringList ToolLauncherTest::started() const {
    QFile log(m_stubs->filePath(QStringLiteral("started.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray written = log.readAll();
    const qsizetype end = written.lastIndexOf('\n');
    return end < 0 ? QStringList() : QString::fromUtf8(written.left(end)).split(u'\n');
}

void ToolLauncherTest::click(int tool) {
    if (tool == int(ToolLauncher::Tool::Notepad))
        m_web->AdvToolBarButton10Click();
    else
        m_web->AdvToolBarButton15Click();
}

void ToolLauncherTest::windowsPath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("Windows folder as reported")
        << QStringLiteral("C:\\Windows\\") << QStringLiteral("notepad.exe")
        << QStringLiteral("C:\\Windows\\notepad.exe");
    QTest::newRow("system folder without its separator")
        << QStringLiteral("C:\\Windows\\system32") << QStringLiteral("calc.exe")
        << QStringLiteral("C:\\Windows\\system32\\calc.exe");
    QTest::newRow("no folder: the bare name")
        << QString() << QStringLiteral("calc.exe") << QStringLiteral("calc.exe");
}

void ToolLauncherTest::windowsPath() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(ToolLauncher::windowsPath(folder, name), path);
}

void ToolLauncherTest::startsANewToolOnEveryClick_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Notatnik: the first in order")
        << int(ToolLauncher::Tool::Notepad)
        << QStringList{QStringLiteral("xed"), QStringLiteral("kate"), QStringLiteral("gedit")}
        << QStringLiteral("gedit");
    QTest::newRow("Kalkulator: the only one")
        << int(ToolLauncher::Tool::Calculator) << QStringList{QStringLiteral("xcalc")}
        << QStringLiteral("xcalc");
}

void ToolLauncherTest::startsANewToolOnEveryClick() {
    QFETCH(int, tool);
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    for (const QString &name : present)
        addStub(name);

    // The tools keep running for a minute: a click that waited for one would never come back
    // within the test's time.
    click(tool);
    click(tool);
    QTRY_COMPARE(started().size(), 2);
    const QStringList lines = started();
    QCOMPARE(lines[0].section(u' ', 0, 0), expected);
    QCOMPARE(lines[1].section(u' ', 0, 0), expected);
    QVERIFY(lines[0].section(u' ', 1) != lines[1].section(u' ', 1));
    QVERIFY(!QApplication::activeModalWidget());
}

void ToolLauncherTest::noToolFound_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("message");
    QTest::newRow("Notatnik") << int(ToolLauncher::Tool::Notepad)
                              << QStringLiteral("Nie znalazłem edytora tekstu. Szukałem programów: "
                                                "gnome-text-editor, gedit, kwrite, kate, mousepad, "
                                                "pluma, xed, featherpad, leafpad.");
    QTest::newRow("Kalkulator") << int(ToolLauncher::Tool::Calculator)
                                << QStringLiteral("Nie znalazłem kalkulatora. Szukałem programów: "
                                                  "gnome-calculator, kcalc, galculator, "
                                                  "mate-calc, qalculate-gtk, qalculate-qt, xcalc.");
}

void ToolLauncherTest::noToolFound() {
    QFETCH(int, tool);
    QFETCH(QString, message);
    QStringList shown;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown.append(box->text());
            box->done(QMessageBox::Ok);
        }
    });
    answer.start(10);
    click(tool);
    QCOMPARE(shown, QStringList{message});
}

QTEST_MAIN(ToolLauncherTest)
#include "ToolLauncherTest.moc"
