#pragma once

// The operating system's store for secrets, where the signed-in session and the password of the silent
// re-login are kept apart from the ordinary preferences. Every call answers; none throws.

#include <QCoroTask>
#include <QString>

#include <optional>

#include "model/Result.h"

// What is stored under a key: none when nothing is, which is no failure; an Error of this device (kind
// Local, the store's own text) when the store could not be read, so that a locked vault never reads as an
// empty one.
using SecureStoreRead = Result<std::optional<QString>>;
// A write or a removal: done, or an Error of this device with the store's own text.
using SecureStoreStatus = Result<std::monostate>;

class SecureStore
{
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<SecureStoreRead> read(QString key) = 0;
    virtual QCoro::Task<SecureStoreStatus> write(QString key, QString value) = 0;
    // Removing a key that is not there succeeds.
    virtual QCoro::Task<SecureStoreStatus> remove(QString key) = 0;
};
