#pragma once

// The operating system's store for secrets, where the signed-in session and the password of the silent
// re-login are kept apart from the ordinary preferences. Every call answers; none throws.

#include <QCoroTask>
#include <QString>

#include <optional>

struct SecureStoreRead
{
    std::optional<QString> value; // none: nothing stored under the key, or the read failed
    std::optional<QString> error; // set when the store could not be read
};

class SecureStore
{
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<SecureStoreRead> read(QString key) = 0;
    // The store's error text, or none when the value was written.
    virtual QCoro::Task<std::optional<QString>> write(QString key, QString value) = 0;
    // Removing a key that is not there succeeds.
    virtual QCoro::Task<std::optional<QString>> remove(QString key) = 0;
};
