/*
 * Runs each read, write and removal of a secret as one vault job and turns the job's outcome into
 * a result value. The three methods share one pattern: create the job for this store's service
 * name, set the key, await finished(), read the error, then release the job. Nothing is cached, so
 * every call asks the vault again.
 */
#include "cloud/auth/KeychainSecureStore.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

// A job may say finished before start() returns (no vault at all): that counts as well.
QCoro::Task<void> finished(QKeychain::Job* job)
{
    job->setInsecureFallback(false);
    bool done = false;
    // Connected before start(), since a job that finishes inside start() would otherwise be missed
    // and the wait below would never end.
    QObject::connect(job, &QKeychain::Job::finished, job, [&done] { done = true; });
    job->start();
    if (!done) {
        auto ended = qCoro(job, &QKeychain::Job::finished);
        co_await ended;
    }
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{ }

QCoro::Task<SecureStoreRead> KeychainSecureStore::read(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    // The job's error and text are read after it finishes, so it must not delete itself;
    // deleteLater() below releases it instead.
    job->setAutoDelete(false);
    job->setKey(key);
    auto wait = finished(job);
    co_await wait;
    // Starts as a successful read without a value. EntryNotFound leaves it so, which lets callers
    // tell a missing entry from a failing vault.
    SecureStoreRead result = std::optional<QString>();
    if (job->error() == QKeychain::NoError) {
        result = std::optional<QString>(job->textData());
    } else if (job->error() != QKeychain::EntryNotFound) {
        result = Error{{}, job->errorString(), {}};
    }
    job->deleteLater();
    co_return result;
}

QCoro::Task<SecureStoreStatus> KeychainSecureStore::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(false);
    job->setKey(key);
    job->setTextData(value);
    auto wait = finished(job);
    co_await wait;
    SecureStoreStatus status = SecureStoreStatus::success();
    if (job->error() != QKeychain::NoError) {
        status = Error{{}, job->errorString(), {}};
    }
    job->deleteLater();
    co_return status;
}

QCoro::Task<SecureStoreStatus> KeychainSecureStore::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(false);
    job->setKey(key);
    auto wait = finished(job);
    co_await wait;
    SecureStoreStatus status = SecureStoreStatus::success();
    // Removing a key that is not there counts as success, so a removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        status = Error{{}, job->errorString(), {}};
    }
    job->deleteLater();
    co_return status;
}
