/*
 * Defines the tests' logging category and diverts Qt's messages into a list while a LogCapture
 * lives.
 */
#include "support/TestLog.h"

Q_LOGGING_CATEGORY(lcTest, "vorda.test")

namespace {
// Qt takes a plain function as handler, which cannot capture an object, so it finds the capture
// here; only one may live at a time.
LogCapture* g_capture = nullptr;
}

LogCapture::LogCapture()
{
    g_capture = this;
    m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (g_capture)
            g_capture->m_messages << message;
    });
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

bool LogCapture::contains(const QString& text) const
{
    for (const QString& message : m_messages)
        if (message.contains(text))
            return true;
    return false;
}
