#include "StaffFixture.h"

#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"

#include <QPushButton>

using namespace fixture;

// The staff dialogs at the keyboard: each showing starts on its first field, Tab follows the
// layout to "Ok" and "Anuluj", and Enter on a focused button presses it.
class DialogKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void focusAndTabOrder_data();
    void focusAndTabOrder();
    void enterOnFocusedButton_data();
    void enterOnFocusedButton();
    void sickLeaveNameFollowsTitle();
};

namespace {

// Runs `command`, and on the dialog it shows calls `inside`, then presses "Anuluj".
void withDialog(const std::function<void()> &command,
                const std::function<void(QWidget *)> &inside) {
    whenModal([inside](QWidget *modal) {
        inside(modal);
        if (auto *cancel = modal->findChild<QPushButton *>(QStringLiteral("btnAnuluj")))
            cancel->click();
    });
    command();
}

QPushButton *commandButton(const Staff &s, const QString &name) {
    return s.page->findChild<QPushButton *>(name);
}

} // namespace

void DialogKeyboardTest::focusAndTabOrder_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("order"); // from the focus at the start, by Tab
    const QString ok = QStringLiteral("btnOk");
    const QString cancel = QStringLiteral("btnAnuluj");

    const QStringList employee{QStringLiteral("editNazwiskoImie"),
                               QStringLiteral("pickerDataZat"),
                               QStringLiteral("pickerDataKoncaUmowy"),
                               QStringLiteral("editUrlop"),
                               QStringLiteral("editUrlopuZaost"),
                               QStringLiteral("editForma"),
                               QStringLiteral("comboAkta"),
                               ok,
                               cancel};
    QTest::newRow("employee, add") << QStringLiteral("btnDodajPrac") << employee;
    QTest::newRow("employee, edit") << QStringLiteral("btnEdytujPrac") << employee;
    QTest::newRow("sick leave") << QStringLiteral("btnDodajL4")
                                << QStringList{QStringLiteral("upperStart"),
                                               QStringLiteral("upperEnd"),
                                               QStringLiteral("lowerStart"),
                                               QStringLiteral("lowerEnd"),
                                               QStringLiteral("Button1"),
                                               ok,
                                               cancel};
    QTest::newRow("lateness") << QStringLiteral("btnDodajSpoz")
                              << QStringList{QStringLiteral("pickerData"),
                                             QStringLiteral("editOpis"), ok, cancel};
    QTest::newRow("leave") << QStringLiteral("btnDodajUrlop")
                           << QStringList{QStringLiteral("pickerOd"), QStringLiteral("pickerDo"),
                                          ok, cancel};
}

void DialogKeyboardTest::focusAndTabOrder() {
    QFETCH(QString, command);
    QFETCH(QStringList, order);
    Staff s;
    s.selectEmployee(2);
    // Twice: a dialog shown again after "Anuluj" starts on its first field once more.
    for (int showing = 0; showing < 2; ++showing) {
        QStringList seen;
        withDialog([&] { commandButton(s, command)->click(); },
                   [&seen, &order](QWidget *dialog) {
                       for (int step = 0; step < order.size(); ++step) {
                           QWidget *focus = dialog->focusWidget();
                           seen.append(focus ? focus->objectName() : QStringLiteral("(none)"));
                           QTest::keyClick(focus ? focus : dialog, Qt::Key_Tab);
                       }
                   });
        QCOMPARE(seen, order);
    }
}

void DialogKeyboardTest::enterOnFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("stored");

    const QString before = QStringLiteral("Adamska Ewa|Borek Jan|Cichy Piotr");
    QTest::newRow("Enter on Ok") << QStringLiteral("btnOk")
                                 << QStringList{
                                        QStringLiteral("Adamska Ewa"), QStringLiteral("Borek Jan"),
                                        QStringLiteral("Cichy Piotr"), QStringLiteral("Żak Nowy")};
    QTest::newRow("Enter on Anuluj") << QStringLiteral("btnAnuluj") << before.split(u'|');
    QTest::newRow("Enter in a one-line field: Ok")
        << QStringLiteral("editNazwiskoImie")
        << QStringList{QStringLiteral("Adamska Ewa"), QStringLiteral("Borek Jan"),
                       QStringLiteral("Cichy Piotr"), QStringLiteral("Żak Nowy")};
}

// Typed right after "Dodaj", the name goes into the first field; Enter then clicks a button that
// has the focus, and is "Ok" in a one-line field.
void DialogKeyboardTest::enterOnFocusedButton() {
    QFETCH(QString, button);
    QFETCH(QStringList, stored);
    Staff s;
    bool stillOpen = false;
    whenModal([&](QWidget *dialog) {
        typeText(dialog->focusWidget() ? dialog->focusWidget() : dialog,
                 QStringLiteral("Żak Nowy"));
        QWidget *target = dialog->findChild<QWidget *>(button);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        stillOpen = dialog->isVisible();
        if (stillOpen)
            dodprac->btnAnuluj->click();
    });
    s.staff->btnDodajPrac->click();
    QVERIFY(!stillOpen);
    QCOMPARE(s.fileRows(QStringLiteral("select NAZWISKOIMIE from pracownicy order by 1")), stored);
    QCOMPARE(s.transactions(), 0);
}

// A screen reader names the sick-leave dialog by the title it shows.
void DialogKeyboardTest::sickLeaveNameFollowsTitle() {
    Staff s;
    s.selectEmployee(2);
    QCOMPARE(dodl4->accessibleName(), QStringLiteral("Zwolnienia L4"));
    QString named;
    withDialog([&] { s.staff->btnDodajL4->click(); },
               [&named](QWidget *dialog) { named = dialog->accessibleName(); });
    QCOMPARE(named, QStringLiteral("Dodaj zwolnienie"));
    QCOMPARE(dodl4->accessibleName(), dodl4->windowTitle());
}

QTEST_MAIN(DialogKeyboardTest)
#include "DialogKeyboardTest.moc"
