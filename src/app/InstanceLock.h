#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running VORDA per data folder: two processes writing the same audits would race each other's
// sync queue and photo uploads. The lock is a file beside the database; one left by a process that
// has ended is taken over.
class InstanceLock
{
public:
    enum class Outcome {
        held, // this process owns the folder until the lock is destroyed
        otherInstance, // another running process holds it
        unavailable, // no lock file can be made there; the database open reports what is wrong
    };

    explicit InstanceLock(QString databaseDirectory);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    Outcome tryLock();
    // What the person starting a second instance is told, as plain text.
    QString otherInstanceMessage() const;

private:
    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
};
