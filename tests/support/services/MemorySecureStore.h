#pragma once

#include <QHash>

#include "core/services/SecureStore.h"

// A secure store in memory; `unavailable` makes every call fail as a machine without a vault does.
class MemorySecureStore : public SecureStore
{
public:
    QCoro::Task<SecureStoreRead> read(QString key) override;
    QCoro::Task<SecureStoreStatus> write(QString key, QString value) override;
    QCoro::Task<SecureStoreStatus> remove(QString key) override;

    QHash<QString, QString> entries;
    bool unavailable = false;
    // The n-th write from now fails (1: the next one); 0: none.
    int failWrite = 0;
};
