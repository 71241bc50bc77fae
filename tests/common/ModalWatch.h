#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <list>

// Watches the modal windows of a widget test. A window the test said it expects goes to the
// test's answer; any other is closed at once and fails the test with its text, and so does an
// answered window still up a while after its answer. A fault that puts up a stray message box
// or leaves a dialog open then fails the test that met it instead of hanging the whole run.
class ModalWatch : public QObject {
public:
    // A message box, or any other modal window.
    enum class Kind { Dialog, MessageBox };
    using Answer = std::function<void(QWidget *)>;

    static ModalWatch &instance() {
        static QPointer<ModalWatch> watch;
        if (!watch)
            watch = new ModalWatch;
        return *watch;
    }

    // Hands the next modal window of `kind` to `answer`, or every one while `every` until it is
    // forgotten. An expectation lasts for the test function (and data row) that made it.
    int expect(Kind kind, Answer answer, bool every = false) {
        m_expected.push_back({++m_lastId, kind, std::move(answer), every, currentTest()});
        return m_lastId;
    }

    void forget(int id) {
        m_expected.remove_if([id](const Expected &e) { return e.id == id; });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Hide) {
            m_answered.remove(watched);
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    struct Expected {
        int id;
        Kind kind;
        Answer answer;
        bool every;
        QByteArray test;
    };

    // How long an answered window may stay up after its answer returned.
    static constexpr int kGrace = 3000;

    ModalWatch()
        : QObject(qApp) {
        // A fresh single shot for each look: a repeating timer would not fire again while a
        // modal loop that an answer opened is running inside its own slot.
        look();
    }

    static QByteArray currentTest() {
        return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    }

    static QString describe(QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            return QStringLiteral("message box \"%1\": %2").arg(box->windowTitle(), box->text());
        return QStringLiteral("window %1 \"%2\"").arg(modal->objectName(), modal->windowTitle());
    }

    // Closes `modal` past any handler of its own: a record dialog ignores Esc, for one.
    static void close(QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }

    void look() {
        QTimer::singleShot(10, this, [this] {
            check();
            look();
        });
    }

    // Fails the test once for `modal` and closes it; should it stay up all the same, it is left
    // to the test's time limit.
    void fail(QWidget *modal, const QString &why) {
        const QString message = why + describe(modal);
        watchUntilHidden(modal, QDeadlineTimer::Forever);
        close(modal);
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    }

    void watchUntilHidden(QWidget *modal, QDeadlineTimer until) {
        if (!m_answered.contains(modal)) {
            modal->installEventFilter(this);
            connect(modal, &QObject::destroyed, this, [this, modal] { m_answered.remove(modal); });
        }
        m_answered.insert(modal, until);
    }

    void check() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (m_answered.contains(modal)) {
            if (m_answered.value(modal).hasExpired())
                fail(modal, QStringLiteral("Still open after its answer: "));
            return;
        }
        const QByteArray test = currentTest();
        m_expected.remove_if([&test](const Expected &e) { return e.test != test; });
        const Kind kind = qobject_cast<QMessageBox *>(modal) ? Kind::MessageBox : Kind::Dialog;
        const auto expected = std::find_if(m_expected.begin(), m_expected.end(),
                                           [kind](const Expected &e) { return e.kind == kind; });
        if (expected == m_expected.end()) {
            fail(modal, QStringLiteral("Unexpected "));
            return;
        }
        const Answer answer = expected->answer;
        if (!expected->every)
            m_expected.erase(expected);
        watchUntilHidden(modal, QDeadlineTimer::Forever);
        // Answered from a queued call, so that the modal loops the answer opens leave the next
        // look free to run.
        QMetaObject::invokeMethod(
            this,
            [this, answer, window = QPointer<QWidget>(modal)] {
                if (!window)
                    return;
                answer(window);
                if (window && m_answered.contains(window))
                    m_answered.insert(window, QDeadlineTimer(kGrace));
            },
            Qt::QueuedConnection);
    }

    std::list<Expected> m_expected;
    QHash<QObject *, QDeadlineTimer> m_answered;
    int m_lastId = 0;
};

// Every widget test watches its modal windows from the start: from the first turn of the event
// loop, since the application is still being made when this runs.
inline void startModalWatch() {
    QMetaObject::invokeMethod(
        qApp, [] { ModalWatch::instance(); }, Qt::QueuedConnection);
}
Q_COREAPP_STARTUP_FUNCTION(startModalWatch)

// What a message box that a test answered said.
struct Seen {
    QString title;
    QString text;
};

// Calls `answer` with the next modal window other than a message box once it is up.
inline void whenModal(std::function<void(QWidget *)> answer) {
    ModalWatch::instance().expect(ModalWatch::Kind::Dialog, std::move(answer));
}

// Calls `answer` with the next message box once it is up.
inline void whenMessageBox(std::function<void(QMessageBox *)> answer) {
    ModalWatch::instance().expect(ModalWatch::Kind::MessageBox, [answer](QWidget *modal) {
        answer(static_cast<QMessageBox *>(modal));
    });
}

// Clicks `button` of `box`, or closes the box as Esc would when it has no such button.
inline void press(QMessageBox *box, QMessageBox::StandardButton button) {
    if (QAbstractButton *target = box->button(button))
        target->click();
    else
        box->reject();
}

// Answers the next message box with `button` and records what it said.
inline void answerMessage(Seen *seen, QMessageBox::StandardButton button = QMessageBox::Ok) {
    whenMessageBox([seen, button](QMessageBox *box) {
        seen->title = box->windowTitle();
        seen->text = box->text();
        press(box, button);
    });
}
