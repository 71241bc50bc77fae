#pragma once

#include <QLabel>

#include <functional>

class QLineEdit;

// A short red hint under an edit box, shown while the box's text breaks a rule. It only warns:
// the record can still be saved. `problem` returns the hint for a text, or an empty string when
// the text is fine; it is asked again whenever the text changes, also when code sets it.
class ValidityHint : public QLabel {
    Q_OBJECT
public:
    ValidityHint(QLineEdit *edit, std::function<QString(const QString &)> problem,
                 QWidget *parent = nullptr);

    // Asks again, for hints that depend on more than the box's own text.
    void recheck();
    // Shows `note` in place of the hint until the box's text next changes.
    void showNote(const QString &note);

private:
    QLineEdit *m_edit;
    std::function<QString(const QString &)> m_problem;
};
