#include "app/AppLogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <mutex>

#include "core/settings/AppLocations.h"

namespace {

std::atomic<AppLogFile*> installed{nullptr};
// Messages come from every thread (database reads, the sync engine).
std::mutex writing;

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

} // namespace

QString appLogFilePath()
{
    return appLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs/vorda.log");
}

AppLogFile::AppLogFile()
    : AppLogFile(Options{})
{ }

AppLogFile::AppLogFile(Options options)
    : m_options(std::move(options))
{
    if (m_options.path.isEmpty())
        m_options.path = appLogFilePath();
    QDir().mkpath(QFileInfo(m_options.path).absolutePath());
    installed = this;
    m_previous = qInstallMessageHandler(&AppLogFile::handle);
}

AppLogFile::~AppLogFile()
{
    qInstallMessageHandler(m_previous);
    const std::lock_guard lock(writing);
    installed = nullptr;
}

QString AppLogFile::path() const
{
    return m_options.path;
}

void AppLogFile::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    AppLogFile* log = installed;
    if (!log)
        return;
    // A message raised while writing one (by the file system) only goes on, never into the file again.
    thread_local bool inWrite = false;
    if (!inWrite) {
        inWrite = true;
        log->write(type, context, message);
        inWrite = false;
    }
    if (log->m_previous)
        log->m_previous(type, context, message);
}

void AppLogFile::write(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray line
        = QStringLiteral("%1 %2 %3: %4\n")
              .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
                  QString::fromLatin1(levelName(type)),
                  QString::fromUtf8(context.category ? context.category : "default"), message)
              .toUtf8();
    const std::lock_guard lock(writing);
    QFile file(m_options.path);
    if (file.size() + line.size() > m_options.maxBytes && file.size() > 0) {
        const QString older = m_options.path + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(m_options.path, older);
    }
    // Opened for each message, so that a crash loses nothing written before it and the file can be
    // copied while the program runs.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.left(m_options.maxBytes));
}
