#pragma once

#include <QString>

#include <functional>

class DbEdit;
class QWidget;
class ValidityHint;

// Makes `edit` a box for an identifier (NIP, REGON, PESEL, account number) and returns its hint,
// which shows `problem` for the text. The identifier is stored without spaces, dashes and the
// "PL" prefix, so every form the check digits accept fits the field, and is shown as stored; a
// typed or pasted text that even so would not fit is refused whole, and the hint says why.
ValidityHint *makeIdentifierBox(DbEdit *edit, std::function<QString(const QString &)> problem,
                                QWidget *parent);
