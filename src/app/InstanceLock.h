#pragma once

#include <QString>

#include <chrono>
#include <memory>

class QLockFile;
class QTimer;

// One running VORDA per data folder: two processes writing the same audits would race each other's
// sync queue and photo uploads. The lock is a file beside the database; one left by a process that
// has ended is taken over. On this computer that is known at once; a lock made on another computer
// (a data folder on a roaming profile or a share) is taken over once its holder has stopped renewing it.
class InstanceLock
{
public:
    enum class Outcome {
        held, // this process owns the folder until the lock is destroyed
        otherInstance, // another running process holds it
        unavailable, // no lock file can be made there; the database open reports what is wrong
    };

    struct Options
    {
        // How often the holder marks its lock as alive, and how long a lock from another computer may go
        // unmarked before it counts as left by a crash there.
        std::chrono::milliseconds renewEvery = std::chrono::minutes(1);
        std::chrono::milliseconds staleAfter = std::chrono::minutes(10);
    };

    explicit InstanceLock(QString databaseDirectory);
    InstanceLock(QString databaseDirectory, Options options);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    Outcome tryLock();
    // What the person starting a second instance is told, as plain text.
    QString otherInstanceMessage() const;

private:
    QString lockPath() const;
    QString alivePath() const;
    void markAlive() const;
    // True when the lock was made on another computer and has not been renewed for staleAfter.
    bool isAbandonedElsewhere() const;
    bool takeOverAbandoned();

    QString m_directory;
    Options m_options;
    // The other computer holding the lock, when it is not this one.
    QString m_holderHost;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QTimer> m_renewal;
};
