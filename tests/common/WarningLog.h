#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>

// Keeps, while it lives, the warnings that the code under test writes to standard error and that
// begin with `prefix`, so that a test can compare them line for line; every other message goes on
// to the handler before it (the test log). Make it once the test run has begun, in initTestCase.
class WarningLog {
public:
    explicit WarningLog(QString prefix = {})
        : m_prefix(std::move(prefix)) {
        s_current = this;
        m_previous = qInstallMessageHandler(record);
    }
    ~WarningLog() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type == QtWarningMsg && message.startsWith(s_current->m_prefix))
            s_current->m_lines.append(message);
        else if (s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    static inline WarningLog *s_current = nullptr;
    QString m_prefix;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
