#include "tests/app/ShellFixture.h"

#include "app/Startup.h"
#include "ui/Command.h"
#include "ui/DbGrid.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>

// The program started as main() starts it, on a system whose locale is C (ctest sets LANG=C):
// it speaks Polish all the same, and Qt's own texts come from Qt's Polish catalogues, from the
// system or from the copy beside the program.
class PolishStartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void qtTextsArePolish();
    void windowTitlesGetNothingAppended();
    void windowsCarryTheProgramIcon();
    void startsOnPolishData();
    void catalogueFolders_data();
    void catalogueFolders();

private:
    static QString cancelText();
    static void removeTranslators();
};

void PolishStartTest::initTestCase() {
    QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
    QApplication::setQuitOnLastWindowClosed(false);
    prepareApplication(QCoreApplication::applicationDirPath());
}

QString PolishStartTest::cancelText() {
    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Ok | QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

void PolishStartTest::removeTranslators() {
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void PolishStartTest::qtTextsArePolish() {
    QCOMPARE(QLocale().name(), QStringLiteral("pl_PL"));
    QCOMPARE(QLocale().toString(QDate(2019, 12, 24), QLocale::ShortFormat),
             QStringLiteral("24.12.2019"));

    // The calendar pop-up of a date picker: month names and the week from Monday.
    QDateEdit picker(QDate(2019, 12, 24));
    picker.setCalendarPopup(true);
    QCalendarWidget *calendar = picker.calendarWidget();
    calendar->show();
    auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    QCOMPARE(month->text(), QStringLiteral("grudzień"));
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);

    // An edit box's own right-click menu and the standard buttons of Qt's message boxes.
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList actions;
    for (const QAction *action : menu->actions())
        actions.append(action->text().section(u'\t', 0, 0));
    QVERIFY2(actions.contains(QStringLiteral("&Cofnij")), qPrintable(actions.join(u'|')));
    QCOMPARE(cancelText(), QStringLiteral("Anuluj"));
}

// The desktop would show every window's title followed by the application's display name; the
// program's boxes carry its title without one.
void PolishStartTest::windowTitlesGetNothingAppended() {
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    QCOMPARE(Command::title(), QStringLiteral("Kompendor BHP 2019"));
}

// The task bar and Alt-Tab show the program's icon for the main window and its dialogs.
void PolishStartTest::windowsCarryTheProgramIcon() {
    QVERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(!QApplication::windowIcon().pixmap(32).isNull());
    shell::Folders folders;
    shell::Shell shell(folders.program(), folders.working());
    QVERIFY(!shell.window()->windowIcon().isNull());
    QMessageBox box(shell.window());
    QVERIFY(!box.windowIcon().isNull());
}

// Under the C locale the start is as clean as under a Polish one: the trees keep their Polish
// letters and the lists fill.
void PolishStartTest::startsOnPolishData() {
    shell::Folders folders;
    shell::Shell shell(folders.program(), folders.working());
    QCOMPARE(shell.show().size(), 0);
    QCOMPARE(shell.window()->PageControl1->currentIndex(), 5);
    QVERIFY(shell.window()->DBGrid8->model()->rowCount() > 0);
    QCOMPARE(shell.window()->TreeView2->topLevelItem(0)->text(0),
             QStringLiteral("Szkolenia wstępne"));
}

void PolishStartTest::catalogueFolders_data() {
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("cancel");

    const QString none = QDir::temp().filePath(QStringLiteral("no-such-folder"));
    const QString system = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString beside = QStringLiteral(STAGE_DIR "/translations");
    QTest::newRow("the system's") << translationFolders(QStringLiteral(STAGE_DIR))
                                  << QStringLiteral("Anuluj");
    QTest::newRow("only the system's") << QStringList{system, none} << QStringLiteral("Anuluj");
    QTest::newRow("only the copy beside the program")
        << QStringList{none, beside} << QStringLiteral("Anuluj");
    QTest::newRow("none anywhere") << QStringList{none} << QStringLiteral("Cancel");
}

void PolishStartTest::catalogueFolders() {
    QFETCH(QStringList, folders);
    QFETCH(QString, cancel);
    removeTranslators();
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    installQtTranslations(folders);
    QCOMPARE(cancelText(), cancel);
}

QTEST_MAIN(PolishStartTest)
#include "PolishStartTest.moc"
