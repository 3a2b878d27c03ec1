#pragma once

#include <QString>
#include <QtGlobal>

// Keeps every log message in a file that a user can send to support: a windowed program on Windows has
// no console, and its messages otherwise reach only a debugger. The file lives in the local application
// data folder (logs/vorda.log); when it would pass its size, it becomes vorda.log.1 (replacing the one
// before) and a new file starts, so the two never take more than twice that size. While an AppLogFile
// lives, it receives every message and passes each on to the handler that was there before it.
class AppLogFile
{
public:
    struct Options
    {
        // Empty: appLogFilePath().
        QString path;
        qint64 maxBytes = 1024 * 1024;
    };

    AppLogFile();
    explicit AppLogFile(Options options);
    AppLogFile(const AppLogFile&) = delete;
    AppLogFile& operator=(const AppLogFile&) = delete;
    ~AppLogFile();

    QString path() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    void write(QtMsgType type, const QMessageLogContext& context, const QString& message);

    Options m_options;
    QtMessageHandler m_previous = nullptr;
};

QString appLogFilePath();
