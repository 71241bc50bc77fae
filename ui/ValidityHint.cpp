#include "ui/ValidityHint.h"

#include <QLineEdit>

ValidityHint::ValidityHint(QLineEdit *edit, std::function<QString(const QString &)> problem,
                           QWidget *parent)
    : QLabel(parent)
    , m_edit(edit)
    , m_problem(std::move(problem)) {
    setObjectName(edit->objectName() + QStringLiteral("Hint"));
    setStyleSheet(QStringLiteral("color: #c00000;"));
    // The hint keeps its line when hidden, so the form does not jump while typing.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    connect(edit, &QLineEdit::textChanged, this, [this] { recheck(); });
    recheck();
}

void ValidityHint::recheck() {
    showNote(m_problem(m_edit->text()));
}

void ValidityHint::showNote(const QString &text) {
    setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
}
