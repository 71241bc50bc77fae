#include "diary/DiaryEvent.h"

QString DiaryEvent::kindName(Kind kind) {
    switch (kind) {
    case Kind::SickLeave:
        return QStringLiteral("L4");
    case Kind::Leave:
        return QStringLiteral("Urlop");
    case Kind::Lateness:
        return QStringLiteral("Spóźnienie");
    case Kind::ContractEnd:
        return QStringLiteral("Koniec umowy");
    case Kind::Birthday:
        return QStringLiteral("Urodziny");
    case Kind::Own:
        break;
    }
    return QStringLiteral("Wpis");
}

QString DiaryEvent::describe() const {
    const QString format = QStringLiteral("dd.MM.yyyy");
    QString line = kindName(kind);
    if (!person.isEmpty())
        line += QStringLiteral(": ") + person;
    if (from != to)
        line += QStringLiteral(" (%1 – %2)").arg(from.toString(format), to.toString(format));
    if (!time.isEmpty())
        line += QStringLiteral(", godz. ") + time;
    if (!text.isEmpty())
        line += (person.isEmpty() ? QStringLiteral(": ") : QStringLiteral(" – ")) + text;
    return line;
}
