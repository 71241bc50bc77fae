#pragma once

#include <QFrame>
#include <QTimer>

#include <chrono>
#include <functional>

class QLabel;
class QPushButton;

// A bar along the bottom of a page that says what a command has just deleted, "Usunięto:
// <name>", and offers "Cofnij" to put it back. No box to answer: the bar stays for ten
// seconds and until the user starts the next command, and hides itself then.
class UndoBar : public QFrame {
    Q_OBJECT
public:
    explicit UndoBar(QWidget *parent = nullptr);

    // Offers `undo`, which throws on failure, in place of any earlier offer. "Cofnij" runs it
    // through the command wrapper; when it fails, the offer stays for another try.
    void offer(const QString &name, std::function<void()> undo);
    void dismiss();
    bool isOffering() const { return static_cast<bool>(m_undo); }

    std::chrono::milliseconds timeout() const { return m_timer.intervalAsDuration(); }
    void setTimeout(std::chrono::milliseconds timeout) { m_timer.setInterval(timeout); }

    QLabel *labelUsunieto;
    QPushButton *btnCofnij;

private:
    void undo();

    QTimer m_timer;
    QString m_name;
    std::function<void()> m_undo;
    bool m_undoing = false;
};
