/*
 * Keeps the entries in a hash and can act as a vault that is missing or that refuses one chosen
 * write. A key that is not there reads as an empty optional, apart from the Error of an
 * unavailable store.
 */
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

QCoro::Task<SecureStoreStatus> MemorySecureStore::write(QString key, QString value)
{
    // Counts down ahead of the unavailable check: with 3, two writes pass here, the third is
    // refused, and the 0 left behind switches the refusal off.
    if (failWrite > 0 && --failWrite == 0) {
        co_return Error{{}, QStringLiteral("write refused"), {}};
    }
    if (unavailable) {
        co_return Error{{}, kNoVault, {}};
    }
    entries.insert(key, value);
    co_return SecureStoreStatus::success();
}

QCoro::Task<SecureStoreStatus> MemorySecureStore::remove(QString key)
{
    if (unavailable) {
        co_return Error{{}, kNoVault, {}};
    }
    entries.remove(key);
    co_return SecureStoreStatus::success();
}
