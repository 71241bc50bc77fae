#pragma once

#include <QByteArray>
#include <QtGlobal>

// A value as SQLite keeps it in a file: its storage class and its bytes. A row read from a file
// keeps it beside the value of its column's kind wherever that kind cannot give it back
// exactly, so that writing the row again leaves what the user did not change as it was.
struct StoredValue {
    enum class Type : unsigned char { Null, Integer, Real, Text, Blob };

    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // a text as UTF-8, or a blob

    static StoredValue text(QByteArray utf8) { return {Type::Text, 0, 0, std::move(utf8)}; }
    static StoredValue blob(QByteArray bytes) { return {Type::Blob, 0, 0, std::move(bytes)}; }
    static StoredValue number(qint64 value) { return {Type::Integer, value, 0, {}}; }
    static StoredValue number(double value) { return {Type::Real, 0, value, {}}; }

    // Reals compare bit for bit, so 0.0 and -0.0 differ as they do in the file.
    bool operator==(const StoredValue &other) const;
};
