#include "ui/EdgeResizer.h"

#include <QWidget>
#include <QWindow>
#include <QtTest>

// A frameless window resizes from its edges and corners, and a maximised one does not.
class EdgeResizerTest : public QObject {
    Q_OBJECT
private slots:
    void edgesAt_data();
    void edgesAt();
    void pointerShape_data();
    void pointerShape();
};

void EdgeResizerTest::edgesAt_data() {
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<Qt::Edges>("edges");
    QTest::newRow("body") << QPoint(200, 150) << Qt::Edges();
    QTest::newRow("just inside the margin") << QPoint(5, 5) << Qt::Edges();
    QTest::newRow("left") << QPoint(0, 150) << Qt::Edges(Qt::LeftEdge);
    QTest::newRow("right") << QPoint(399, 150) << Qt::Edges(Qt::RightEdge);
    QTest::newRow("top") << QPoint(200, 4) << Qt::Edges(Qt::TopEdge);
    QTest::newRow("bottom") << QPoint(200, 295) << Qt::Edges(Qt::BottomEdge);
    QTest::newRow("top-left") << QPoint(2, 2) << (Qt::LeftEdge | Qt::TopEdge);
    QTest::newRow("bottom-right") << QPoint(398, 298) << (Qt::RightEdge | Qt::BottomEdge);
    QTest::newRow("top-right") << QPoint(396, 0) << (Qt::RightEdge | Qt::TopEdge);
}

void EdgeResizerTest::edgesAt() {
    QFETCH(QPoint, position);
    QFETCH(Qt::Edges, edges);
    QCOMPARE(EdgeResizer::edgesAt(QSize(400, 300), position), edges);
}

void EdgeResizerTest::pointerShape_data() {
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<Qt::CursorShape>("shape");
    QTest::newRow("right edge") << false << QPoint(398, 150) << Qt::SizeHorCursor;
    QTest::newRow("bottom edge") << false << QPoint(200, 299) << Qt::SizeVerCursor;
    QTest::newRow("bottom-right corner") << false << QPoint(398, 298) << Qt::SizeFDiagCursor;
    QTest::newRow("bottom-left corner") << false << QPoint(1, 298) << Qt::SizeBDiagCursor;
    QTest::newRow("body") << false << QPoint(200, 150) << Qt::ArrowCursor;
    QTest::newRow("maximised, at the edge") << true << QPoint(1, 150) << Qt::ArrowCursor;
}

void EdgeResizerTest::pointerShape() {
    QFETCH(bool, maximized);
    QFETCH(QPoint, position);
    QFETCH(Qt::CursorShape, shape);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    new EdgeResizer(&window);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (maximized) {
        window.setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(window.isMaximized());
        position.rx() = 1;
    }
    QTest::mouseMove(window.windowHandle(), position);
    QCOMPARE(window.cursor().shape(), shape);
    // Back in the body the pointer is the plain one again.
    QTest::mouseMove(window.windowHandle(), QPoint(window.width() / 2, window.height() / 2));
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(EdgeResizerTest)
#include "EdgeResizerTest.moc"
