#include "documents/PolishFold.h"

#include <QtTest>

class PolishFoldTest : public QObject {
    Q_OBJECT
private slots:
    void fold_data();
    void fold();
    void words_data();
    void words();
};

void PolishFoldTest::fold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("small letters") << QStringLiteral("ąćęłńóśźż") << QStringLiteral("acelnoszz");
    QTest::newRow("capitals") << QStringLiteral("ĄĆĘŁŃÓŚŹŻ") << QStringLiteral("acelnoszz");
    QTest::newRow("ASCII") << QStringLiteral("Lodz 2019") << QStringLiteral("lodz 2019");
    QTest::newRow("mixed") << QStringLiteral("ŁÓDŹ łódź") << QStringLiteral("lodz lodz");
    QTest::newRow("other diacritics")
        << QStringLiteral("Müller, café") << QStringLiteral("muller, cafe");
    QTest::newRow("marks stay") << QStringLiteral("art. 229 § 1") << QStringLiteral("art. 229 § 1");
}

void PolishFoldTest::fold() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(polishFold(text), folded);
}

void PolishFoldTest::words_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("blanks") << QStringLiteral("  Świadectwo   PRACY ")
                            << QStringList{QStringLiteral("swiadectwo"), QStringLiteral("pracy")};
    QTest::newRow("query marks") << QStringLiteral("\"umowa\" zlec* -dzieło nazwa:x (a) NEAR")
                                 << QStringList{QStringLiteral("umowa"),  QStringLiteral("zlec"),
                                                QStringLiteral("dzielo"), QStringLiteral("nazwa"),
                                                QStringLiteral("x"),      QStringLiteral("a"),
                                                QStringLiteral("near")};
    QTest::newRow("article") << QStringLiteral("art. 229")
                             << QStringList{QStringLiteral("art"), QStringLiteral("229")};
    QTest::newRow("marks only") << QStringLiteral("\"*-:()") << QStringList{};
}

void PolishFoldTest::words() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(searchWords(text), words);
}

QTEST_MAIN(PolishFoldTest)
#include "PolishFoldTest.moc"
