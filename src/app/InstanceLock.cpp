#include "app/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInstanceLock, "vorda.instancelock")

InstanceLock::InstanceLock(QString databaseDirectory)
    : m_directory(std::move(databaseDirectory))
{ }

InstanceLock::~InstanceLock() = default;

InstanceLock::Outcome InstanceLock::tryLock()
{
    if (m_lock && m_lock->isLocked())
        return Outcome::held;
    QDir().mkpath(m_directory);
    m_lock = std::make_unique<QLockFile>(QDir(m_directory).filePath(QStringLiteral("vorda.lock")));
    // Held for the whole run, however long: only a process that has ended leaves a stale lock.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Outcome::held;
    if (m_lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        m_lock->getLockInfo(&pid, &host, &application);
        qCWarning(lcInstanceLock).noquote()
            << QStringLiteral("[InstanceLock] Data folder in use by process %1: %2")
                   .arg(pid)
                   .arg(m_directory);
        return Outcome::otherInstance;
    }
    qCWarning(lcInstanceLock).noquote()
        << QStringLiteral("[InstanceLock] No lock file can be made in %1 (error %2)")
               .arg(m_directory)
               .arg(int(m_lock->error()));
    return Outcome::unavailable;
}

QString InstanceLock::otherInstanceMessage() const
{
    return QStringLiteral("VORDA is already open on this computer.\n\n"
                          "Only one VORDA at a time can use the audits stored in\n%1\n"
                          "so that no change is lost.\n\n"
                          "Switch to the open VORDA window, or close it and start VORDA again.")
        .arg(QDir::toNativeSeparators(m_directory));
}
