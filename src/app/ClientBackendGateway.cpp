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
    co_return;
}

std::optional<BackendSessionInfo> ClientBackendGateway::currentSession() const
{
    if (!BackendClient::isInitialized()) {
        return std::nullopt;
    }
    const std::optional<AuthSession> session = BackendClient::client().auth().currentSession();
    if (!session) {
        return std::nullopt;
    }
    BackendSessionInfo info;
    if (session->expiresAt.isValid()) {
        info.expiresAt = session->expiresAt;
    }
    return info;
}

QCoro::Task<void> ClientBackendGateway::signOutLocally()
{
    if (BackendClient::isInitialized()) {
        QCoro::Task<> signingOut = BackendClient::client().auth().signOut(AuthClient::SignOutScope::Local);
        co_await signingOut;
    }
}
