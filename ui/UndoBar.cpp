#include "ui/UndoBar.h"

#include "ui/Command.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>

using namespace std::chrono_literals;

UndoBar::UndoBar(QWidget *parent)
    : QFrame(parent)
    , labelUsunieto(new QLabel(this))
    , btnCofnij(new QPushButton(QStringLiteral("Cofnij"), this)) {
    setObjectName(QStringLiteral("undoBar"));
    setAccessibleName(QStringLiteral("Cofnięcie usunięcia"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    labelUsunieto->setObjectName(QStringLiteral("labelUsunieto"));
    labelUsunieto->setTextFormat(Qt::PlainText);
    btnCofnij->setObjectName(QStringLiteral("btnCofnij"));
    btnCofnij->setAccessibleName(QStringLiteral("Cofnij"));
    btnCofnij->setToolTip(QStringLiteral("Cofnij usunięcie (Ctrl+Z)"));
    btnCofnij->setMinimumWidth(100);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->addWidget(labelUsunieto, 1);
    layout->addWidget(btnCofnij);
    // Hidden with the bar, so it acts only while something can be undone.
    auto *shortcut = new QShortcut(QKeySequence::Undo, this);
    connect(shortcut, &QShortcut::activated, this, [this] { undo(); });
    connect(btnCofnij, &QPushButton::clicked, this, [this] { undo(); });

    m_timer.setSingleShot(true);
    m_timer.setInterval(10s);
    connect(&m_timer, &QTimer::timeout, this, [this] { dismiss(); });
    Command::watchStarts(this, [this] { dismiss(); });
    hide();
}

void UndoBar::offer(const QString &name, std::function<void()> undo) {
    m_name = name;
    m_undo = std::move(undo);
    const QString text = QStringLiteral("Usunięto: %1").arg(name);
    labelUsunieto->setText(text);
    labelUsunieto->setAccessibleName(text);
    btnCofnij->setAccessibleDescription(QStringLiteral("Przywraca: %1").arg(name));
    show();
    m_timer.start();
}

void UndoBar::dismiss() {
    // The undo's own command start does not hide the bar: the button stays where it was, with
    // the focus on it, for another try should this one fail.
    if (m_undoing)
        return;
    m_timer.stop();
    m_undo = nullptr;
    hide();
}

// The undo is a command of its own: it ends the offer when it succeeds, and a failure leaves
// the offer as it was for another try.
void UndoBar::undo() {
    if (!m_undo || m_undoing)
        return;
    std::function<void()> work = m_undo;
    const QString name = m_name;
    bool undone = false;
    {
        const QScopedValueRollback<bool> undoing(m_undoing, true);
        m_timer.stop();
        undone = Command::run(work);
    }
    if (undone)
        dismiss();
    else
        offer(name, work);
}
