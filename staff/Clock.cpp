#include "staff/Clock.h"

namespace Clock {

namespace {
QDateTime pinned;
}

QDateTime currentDateTime() {
    return pinned.isValid() ? pinned : QDateTime::currentDateTime();
}

QDate currentDate() {
    return currentDateTime().date();
}

void setCurrentDateTime(const QDateTime &now) {
    pinned = now;
}

} // namespace Clock
