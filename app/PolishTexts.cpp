#include "app/PolishTexts.h"

#include <QHash>

namespace {

// Keyed by the English text alone: the same words mean the same in each of Qt's windows.
const QHash<QByteArray, QString> &texts() {
    static const QHash<QByteArray, QString> table{
        // The memo fields' own context menu, worded as Qt's Polish edit menus are.
        {"Undo", QStringLiteral("Cofnij")},
        {"Redo", QStringLiteral("Przywróć")},
        {"Copy", QStringLiteral("Kopiuj")},
        {"Cut", QStringLiteral("Wytnij")},
        {"Paste", QStringLiteral("Wklej")},
        {"Select All", QStringLiteral("Zaznacz wszystko")},
        {"Pages", QStringLiteral("Strony")},
        {"Double Sided Printing", QStringLiteral("Druk dwustronny")},
        {"Advanced", QStringLiteral("Zaawansowane")},
        {"Long side binding", QStringLiteral("Oprawa wzdłuż dłuższego boku")},
        {"Short side binding", QStringLiteral("Oprawa wzdłuż krótszego boku")},
        {"Page Set:", QStringLiteral("Zestaw stron:")},
        {"All Pages", QStringLiteral("Wszystkie strony")},
        {"Odd Pages", QStringLiteral("Strony nieparzyste")},
        {"Even Pages", QStringLiteral("Strony parzyste")},
        {"Pages per sheet:", QStringLiteral("Stron na arkusz:")},
        {"Page order:", QStringLiteral("Kolejność stron:")},
        {"Page Layout", QStringLiteral("Układ strony")},
        {"Job Control", QStringLiteral("Zlecenie")},
        {"Job Options", QStringLiteral("Opcje zlecenia")},
        {"Job priority:", QStringLiteral("Priorytet zlecenia:")},
        {"Print Immediately", QStringLiteral("Drukuj od razu")},
        {"Color Mode", QStringLiteral("Tryb koloru")},
        {"Print to File (PDF)", QStringLiteral("Drukuj do pliku (PDF)")},
        {"Print Preview", QStringLiteral("Podgląd wydruku")},
    };
    return table;
}

} // namespace

QString PolishTexts::translate(const char *, const char *sourceText, const char *, int) const {
    return texts().value(QByteArray(sourceText));
}
