#include "ui/IdentifierBox.h"

#include "rules/CheckDigits.h"
#include "ui/DbEdit.h"
#include "ui/ValidityHint.h"

ValidityHint *makeIdentifierBox(DbEdit *edit, std::function<QString(const QString &)> problem,
                                QWidget *parent) {
    edit->setNormalizer(CheckDigits::normalized);
    auto *hint = new ValidityHint(edit, std::move(problem), parent);
    QObject::connect(edit, &DbEdit::refused, hint, [hint](int limit) {
        hint->showNote(QStringLiteral("Tekst nie został wstawiony: nawet bez spacji, kresek i "
                                      "„PL” ma więcej niż %1 znaków.")
                           .arg(limit));
    });
    return hint;
}
