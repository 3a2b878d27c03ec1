/*
 * Runs a local backend with one company and one user, and uploads photos to it through the shared
 * client. start() has to succeed before upload(), which uses that client and blocks until the
 * coroutine has finished.
 */
#include "support/photos/PhotoBackend.h"

#include <QCoroTask>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/StorageClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "support/BackendStandIn.h"

PhotoBackend::PhotoBackend()
    : m_standIn(std::make_unique<BackendStandIn>())
{ }

PhotoBackend::~PhotoBackend()
{
    BackendClient::resetForTests();
}

bool PhotoBackend::start()
{
    if (!m_standIn->start())
        return false;
    const QString company = m_standIn->addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
    m_standIn->addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), company);
    return initBackendOnce(BackendConfig{m_standIn->url().toString(), m_standIn->anonKey()}).ok();
}

QString PhotoBackend::publicPrefix() const
{
    return m_standIn->url().toString() + QStringLiteral("/storage/v1/object/public/audit-photos/");
}

bool PhotoBackend::upload(const QString& storagePath, const QByteArray& bytes)
{
    SupabaseClient& client = *BackendClient::sharedClient();
    // An existing session is reused, so a later upload skips the sign-in.
    if (!client.auth().currentSession()
        && !QCoro::waitFor(
            client.auth().signInWithPassword(QStringLiteral("ann@acme.test"), QStringLiteral("pw")))
                .ok())
        return false;
    return QCoro::waitFor(client.storage().upload(QStringLiteral("audit-photos"), storagePath, bytes)).ok();
}
