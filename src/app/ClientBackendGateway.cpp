/*
 * Forwards the bootstrap's backend steps to one client shared by the whole process and keeps no
 * state of its own. When there is no shared client, currentSession() reports no session and
 * signOutLocally() finishes without doing anything.
 */
#include "app/ClientBackendGateway.h"

#include <stdexcept>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/SupabaseClient.h"

QCoro::Task<void> ClientBackendGateway::initOnce(AppConfig config)
{
    const BackendStatus status = initBackendOnce(BackendConfig{config.supabaseUrl, config.supabaseAnonKey});
    if (!status.ok()) {
        throw std::runtime_error(status.error().toString().toStdString());
    }
    // Nothing is awaited here; this keyword makes the function a coroutine, so the throw above
    // surfaces where the task is awaited.
    co_return;
}

std::optional<BackendSessionInfo> ClientBackendGateway::currentSession() const
{
    const std::shared_ptr<SupabaseClient> client = BackendClient::sharedClient();
    if (!client) {
        return std::nullopt;
    }
    const std::optional<AuthSession> session = client->auth().currentSession();
    if (!session) {
        return std::nullopt;
    }
    BackendSessionInfo info;
    // An invalid date becomes an empty expiresAt, a session without expiry; nullopt above means no
    // session at all.
    if (session->expiresAt.isValid()) {
        info.expiresAt = session->expiresAt;
    }
    return info;
}

QCoro::Task<void> ClientBackendGateway::signOutLocally()
{
    if (const std::shared_ptr<SupabaseClient> client = BackendClient::sharedClient()) {
        QCoro::Task<> signingOut = client->auth().signOut(AuthClient::SignOutScope::Local);
        co_await signingOut;
    }
}
