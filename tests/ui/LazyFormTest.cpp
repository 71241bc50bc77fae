#include "ui/LazyForm.h"

#include <QWidget>
#include <QtTest>

#include <stdexcept>

namespace {

// A form that notes its making and its end, and fails to be made while `failing` is set.
class Probe : public QWidget {
public:
    explicit Probe(QWidget *parent)
        : QWidget(parent) {
        if (failing)
            throw std::runtime_error("cannot make the form");
        ++made;
    }
    ~Probe() override { ended.append(objectName()); }

    static inline int made = 0;
    static inline bool failing = false;
    static inline QStringList ended;
};

LazyForm<Probe> first;
LazyForm<Probe> second;

} // namespace

// A form name costs nothing until it is used, then stands for one form, made in the window that
// start-up gave; the forms go in the reverse order of their making.
class LazyFormTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Probe::made = 0;
        Probe::failing = false;
        Probe::ended.clear();
    }
    void cleanup() { LazyFormBase::destroyMade(); }

    void madeOnFirstUse();
    void formGivenStaysItsMakers();
    void madeFormReplacedGoesAtOnce();
    void destroyedNewestFirst();
    void failureLeavesNoForm();
};

void LazyFormTest::madeOnFirstUse() {
    QWidget window;
    QVERIFY(!first.get());
    LazyFormBase::makeOnDemand(&window);
    QCOMPARE(Probe::made, 0);
    first->setObjectName(QStringLiteral("first"));
    QCOMPARE(Probe::made, 1);
    QWidget *form = first;
    QCOMPARE(form->parentWidget(), &window);
    QCOMPARE(window.findChild<Probe *>(QStringLiteral("first")), first.get());
    QCOMPARE(Probe::made, 1);
    // A form that goes some other way is forgotten, not left dangling.
    LazyFormBase::makeOnDemand(nullptr);
    delete form;
    QVERIFY(!first.get());
}

void LazyFormTest::formGivenStaysItsMakers() {
    QWidget window;
    LazyFormBase::makeOnDemand(&window);
    Probe own(nullptr);
    own.setObjectName(QStringLiteral("own"));
    first = &own;
    QCOMPARE(first.get(), &own);
    LazyFormBase::destroyMade();
    QVERIFY(Probe::ended.isEmpty());
    QCOMPARE(first.get(), &own);
    first = nullptr;
    QVERIFY(!first.get());
}

// A form made on demand and then replaced by a test's own goes at once; the own one stays.
void LazyFormTest::madeFormReplacedGoesAtOnce() {
    QWidget window;
    LazyFormBase::makeOnDemand(&window);
    first->setObjectName(QStringLiteral("made"));
    Probe own(nullptr);
    own.setObjectName(QStringLiteral("own"));
    first = &own;
    QCOMPARE(Probe::ended, QStringList{QStringLiteral("made")});
    LazyFormBase::destroyMade();
    QCOMPARE(Probe::ended, QStringList{QStringLiteral("made")});
    first = nullptr;
}

void LazyFormTest::destroyedNewestFirst() {
    QWidget window;
    LazyFormBase::makeOnDemand(&window);
    second->setObjectName(QStringLiteral("second"));
    first->setObjectName(QStringLiteral("first"));
    LazyFormBase::destroyMade();
    QCOMPARE(Probe::ended, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    // Nothing more is made once the made forms have gone.
    QVERIFY(!first.get());
    QVERIFY(!second.get());
    QCOMPARE(Probe::made, 2);
}

void LazyFormTest::failureLeavesNoForm() {
    QWidget window;
    LazyFormBase::makeOnDemand(&window);
    Probe::failing = true;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, first.get());
    QVERIFY(window.findChildren<Probe *>().isEmpty());
    Probe::failing = false;
    QVERIFY(first.get());
    QCOMPARE(Probe::made, 1);
}

QTEST_MAIN(LazyFormTest)
#include "LazyFormTest.moc"
