#include "ui/DbEdit.h"

#include "data/Field.h"
#include "ui/Command.h"
#include "ui/DatasetModel.h"
#include "ui/FieldLink.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace {

// Refuses a change whose normalised text does not fit the box, before the box shows it.
class FitValidator : public QValidator {
public:
    explicit FitValidator(DbEdit *box)
        : QValidator(box)
        , m_box(box) {}

    State validate(QString &input, int &) const override {
        if (m_box->fits(input))
            return Acceptable;
        emit m_box->refused(m_box->normalizedLimit());
        return Invalid;
    }

private:
    DbEdit *m_box;
};

} // namespace

DbEdit::DbEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(
          this, FieldLink::Take::OnLeave,
          [this](const Field *column, const QVariant &value) { showField(column, value); },
          [this] { return QVariant(normalizedText()); })) {
    connect(this, &QLineEdit::textEdited, this, [this] { m_link->userChanged(); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &now) { m_accepted = now; });
}

void DbEdit::bind(DataSource *source, const QString &field) {
    m_link->bind(source, field);
}

DataSource *DbEdit::dataSource() const {
    return m_link->dataSource();
}

QString DbEdit::dataField() const {
    return m_link->field();
}

void DbEdit::setLimit(int characters) {
    m_limit = characters;
    m_link->showValue();
}

void DbEdit::setNormalizer(std::function<QString(const QString &)> normalize) {
    m_normalize = std::move(normalize);
    setValidator(m_normalize ? new FitValidator(this) : nullptr);
    m_link->showValue();
}

QString DbEdit::normalizedText() const {
    return m_normalize ? m_normalize(text()) : text();
}

bool DbEdit::fits(const QString &text) const {
    if (!m_normalize || m_normalizedLimit <= 0 || m_link->isShowing())
        return true;
    const qsizetype length = m_normalize(text).size();
    return length <= m_normalizedLimit || length <= m_normalize(m_accepted).size();
}

void DbEdit::showField(const Field *column, const QVariant &value) {
    constexpr int Unlimited = 32767;
    int maxLength = m_limit > 0 ? m_limit : Unlimited;
    QString text;
    if (column) {
        if (m_limit <= 0 && column->kind == FieldKind::Text && column->size > 0)
            maxLength = column->size;
        text = DatasetModel::displayText(value, column->kind);
    }
    // A normalised box takes any typing and keeps the limit for the normalised text.
    m_normalizedLimit = m_normalize && maxLength < Unlimited ? maxLength : 0;
    setMaxLength(m_normalize ? Unlimited : maxLength);
    setText(text);
}

void DbEdit::takeValue() {
    m_link->takeValue();
}

void DbEdit::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (m_link->isDirty() && modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            m_link->showValue();
            selectAll();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!Command::run([this] { takeValue(); })) {
                event->accept();
                return;
            }
            selectAll();
            break;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // A message box or a menu taking the focus is not leaving the box; leaving it untouched is
    // no command (it would end the offer of an undo the user is reaching for).
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason ||
        !m_link->isDirty())
        return;
    if (!Command::run([this] { takeValue(); })) {
        setFocus();
        selectAll();
    }
}
