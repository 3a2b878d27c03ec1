/*
 * Guards a data folder with two files: the QLockFile, which decides who owns the folder, and a
 * mark beside it holding the time the owner last reported itself alive. tryLock() takes the lock,
 * or takes it over when another computer's mark has grown too old, then starts a timer that
 * rewrites the mark. The timer needs a running event loop in the owner's thread; without one the
 * mark ages and other computers may take the folder.
 */
#include "app/InstanceLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSysInfo>
#include <QTimer>

Q_LOGGING_CATEGORY(lcInstanceLock, "vorda.instancelock")

InstanceLock::InstanceLock(QString databaseDirectory)
    : InstanceLock(std::move(databaseDirectory), Options{})
{ }

InstanceLock::InstanceLock(QString databaseDirectory, Options options)
    : m_directory(std::move(databaseDirectory))
    , m_options(options)
{ }

InstanceLock::~InstanceLock()
{
    // The mark is removed while the lock is still held, which is released only when m_lock is
    // destroyed after this body. In the other order a new holder's fresh mark could be deleted. An
    // instance that never got the lock leaves the holder's mark alone.
    m_renewal.reset();
    if (m_lock && m_lock->isLocked())
        QFile::remove(alivePath());
}

QString InstanceLock::lockPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("vorda.lock"));
}

QString InstanceLock::alivePath() const
{
    return QDir(m_directory).filePath(QStringLiteral("vorda.lock.alive"));
}

void InstanceLock::markAlive() const
{
    // The holder's own clock in the file: the modification time on a network share may be the server's.
    QSaveFile file(alivePath());
    // QSaveFile replaces the old mark only on commit, so a reader on another computer does not
    // meet a half-written time. If writing fails, the previous mark stays and goes on ageing.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8());
        file.commit();
    }
}

bool InstanceLock::isAbandonedElsewhere() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    // Without a readable host name the lock counts as in use. This computer's own locks end here
    // too, as QLockFile judges those by process.
    if (!m_lock->getLockInfo(&pid, &host, &application) || host.isEmpty()
        || host == QSysInfo::machineHostName())
        return false;
    QDateTime renewed;
    QFile alive(alivePath());
    if (alive.exists()) {
        if (alive.open(QIODevice::ReadOnly))
            renewed = QDateTime::fromString(QString::fromUtf8(alive.read(64)).trimmed(), Qt::ISODateWithMs);
        if (!renewed.isValid())
            renewed = QFileInfo(alive).lastModified();
    } else {
        // A holder that has not marked its lock yet is judged by when the lock was made.
        renewed = QFileInfo(lockPath()).lastModified();
    }
    if (!renewed.isValid())
        return false;
    // With the default of 600000 ms, a mark 9 minutes old (540000) is kept and one 11 minutes old
    // (660000) is abandoned. A mark in the future gives a negative age and is kept. The two times
    // come from different computers, so a difference between their clocks shifts the limit.
    return renewed.msecsTo(QDateTime::currentDateTimeUtc()) > m_options.staleAfter.count();
}

bool InstanceLock::takeOverAbandoned()
{
    // Two computers may judge the same lock abandoned at once: only the one holding the removal lock
    // removes it, after judging again.
    QLockFile removal(lockPath() + QStringLiteral(".rmlock"));
    // Zero means no waiting: whoever misses the removal lock gives up, and tryLock() then reports
    // another instance.
    if (!removal.tryLock(0) || !isAbandonedElsewhere())
        return false;
    qint64 pid = 0;
    QString host;
    QString application;
    // Read before the removal, since the details are gone with the file.
    m_lock->getLockInfo(&pid, &host, &application);
    qCWarning(lcInstanceLock).noquote()
        << QStringLiteral("[InstanceLock] Lock of process %1 on %2 not renewed for %3 minutes: taken over")
               .arg(pid)
               .arg(host)
               .arg(m_options.staleAfter.count() / 60000.0);
    // Another process may take the lock between these two calls; the second then fails and the
    // folder counts as in use.
    return m_lock->removeStaleLockFile() && m_lock->tryLock(0);
}

InstanceLock::Outcome InstanceLock::tryLock()
{
    // Going on while holding the lock would replace m_lock below, and destroying the old QLockFile
    // would release the folder.
    if (m_lock && m_lock->isLocked())
        return Outcome::held;
    QDir().mkpath(m_directory);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Never stale by age on this computer: only a process that has ended leaves a stale lock here, which
    // QLockFile sees by its process id. Another computer's processes cannot be seen; its lock is renewed.
    m_lock->setStaleLockTime(0);
    bool held = m_lock->tryLock(0);
    // Only LockFailedError means that somebody holds the lock. Other errors, such as a missing
    // permission, skip the takeover and end as unavailable.
    if (!held && m_lock->error() == QLockFile::LockFailedError && isAbandonedElsewhere())
        held = takeOverAbandoned();
    if (held) {
        markAlive();
        m_renewal = std::make_unique<QTimer>();
        m_renewal->setInterval(m_options.renewEvery);
        QObject::connect(m_renewal.get(), &QTimer::timeout, m_renewal.get(), [this] { markAlive(); });
        m_renewal->start();
        return Outcome::held;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        m_lock->getLockInfo(&pid, &host, &application);
        // An empty name selects the message about this computer; that also happens when the lock's
        // details cannot be read.
        m_holderHost = host == QSysInfo::machineHostName() ? QString() : host;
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
    if (!m_holderHost.isEmpty()) {
        return QStringLiteral("VORDA is open on the computer %1.\n\n"
                              "Only one VORDA at a time can use the audits stored in\n%2\n"
                              "so that no change is lost.\n\n"
                              "Close VORDA there and start it here again. If that computer has stopped, "
                              "VORDA starts here %3 minutes after it was last running there.")
            .arg(m_holderHost, QDir::toNativeSeparators(m_directory))
            .arg(m_options.staleAfter.count() / 60000);
    }
    return QStringLiteral("VORDA is already open on this computer.\n\n"
                          "Only one VORDA at a time can use the audits stored in\n%1\n"
                          "so that no change is lost.\n\n"
                          "Switch to the open VORDA window, or close it and start VORDA again.")
        .arg(QDir::toNativeSeparators(m_directory));
}
