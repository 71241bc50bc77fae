#pragma once

#include <QString>

#include <exception>

// A failure of the data store, carrying the exact message that the user is shown.
class DbError : public std::exception {
public:
    explicit DbError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
