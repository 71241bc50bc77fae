#pragma once

#include "data/DbError.h"

#include <QDate>

// A sick-leave or leave period whose last day precedes its first is refused at "Ok" as a failed
// post is: the message is shown and the dialog stays open with nothing written.
inline void requireOrderedPeriod(const QDate &first, const QDate &last) {
    if (last < first)
        throw DbError(QStringLiteral("Data zakończenia jest wcześniejsza niż data rozpoczęcia."));
}
