#pragma once

#include "data/StoredValue.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <string_view>

// The kind of value a column holds, taken from the type name its table declares.
enum class FieldKind {
    Boolean,
    Int16,
    Int32,
    Int64,
    Real,
    Text,     // text of at most `size` characters
    Memo,     // text of any length; an empty one is stored as NULL
    Bytes,    // BINARY, VARBINARY
    Blob,     // bytes of any length; an empty one is stored as NULL
    Date,     // QDate
    Time,     // QTime
    DateTime, // QDateTime, a naive time stamp kept in UTC so no local-time gap shifts it
};

// One column of a dataset: its name as SQLite reports it, its kind and, for text, its size.
struct Field {
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;

    static Field fromDeclaredType(const QString &name, const QString &declaredType);

    bool isInteger() const;
    bool isTemporal() const;
    bool isText() const { return kind == FieldKind::Text || kind == FieldKind::Memo; }

    // A value read from the file through the text accessor, converted by kind.
    QVariant fromText(std::string_view text) const;
    // A whole number read from the file into a whole-number column: what fromText gives for its
    // decimal text.
    QVariant fromInteger(qint64 value) const;
    // A value assigned by code or typed by the user, converted to this kind (throws DbError).
    QVariant convert(const QVariant &value) const;
    // How a value of this kind is written to the file.
    StoredValue toStored(const QVariant &value) const;
    // Whether `text` has exactly the layout in which this date or time kind is written.
    bool isStoredLayout(std::string_view text) const;
};

// The reading rules for stored dates and times; an unreadable or zero value gives an invalid
// QDateTime.
QDateTime readDateTime(std::string_view text, FieldKind kind);
// The date those rules read from a DATE column, without building the time stamp for the usual
// YYYY-MM-DD; null where the time stamp is invalid.
QDate readDate(std::string_view text);
