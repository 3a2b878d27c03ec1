#pragma once

#include <QLoggingCategory>

// The category that tests pass where the code asks for the caller's own.
Q_DECLARE_LOGGING_CATEGORY(lcTest)

#include <QStringList>

// Collects every message logged while it lives, in place of printing it.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& messages() const { return m_messages; }
    bool contains(const QString& text) const;

private:
    QtMessageHandler m_previous;
    QStringList m_messages;
};
