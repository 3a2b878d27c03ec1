#include "support/services/MemorySecureStore.h"

namespace {
const QString kNoVault = QStringLiteral("No keychain service available");
}

QCoro::Task<SecureStoreRead> MemorySecureStore::read(QString key)
{
    if (unavailable) {
        co_return Error{{}, kNoVault, {}};
    }
    co_return entries.contains(key) ? std::optional<QString>(entries.value(key)) : std::nullopt;
}

QCoro::Task<std::optional<QString>> MemorySecureStore::write(QString key, QString value)
{
    if (failWrite > 0 && --failWrite == 0) {
        co_return QStringLiteral("write refused");
    }
    if (unavailable) {
        co_return kNoVault;
    }
    entries.insert(key, value);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MemorySecureStore::remove(QString key)
{
    if (unavailable) {
        co_return kNoVault;
    }
    entries.remove(key);
    co_return std::nullopt;
}
