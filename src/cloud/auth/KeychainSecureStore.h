#pragma once

#include "core/services/SecureStore.h"

// The secure store over the operating system's credential vault (the Secret Service on Linux, the
// Credential Manager on Windows). It never falls back to a plain file: without a vault every call
// answers with the vault's error.
class KeychainSecureStore : public SecureStore
{
public:
    // Entries are kept under this service name; tests give their own so that runs never meet.
    explicit KeychainSecureStore(QString service = QStringLiteral("VORDA"));

    QCoro::Task<SecureStoreRead> read(QString key) override;
    QCoro::Task<SecureStoreStatus> write(QString key, QString value) override;
    QCoro::Task<SecureStoreStatus> remove(QString key) override;

private:
    QString m_service;
};
