#include "core/controllers/TeamAuditsNotifier.h"

#include <QPointer>

#include <tuple>

#include "core/repositories/ProjectRepository.h"
#include "core/services/AuditCloudClient.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/settings/CurrentCompany.h"

namespace {
// Whom a team list is read for: a list read for another company or user is not this one's.
auto listOwner(const CurrentCompany& company, const SettingsState& settings)
{
    return std::make_tuple(
        company.scope(), settings.settings ? settings.settings->companyUserId : std::optional<QString>());
}
} // namespace

QCoro::Task<> TeamAuditsNotifier::load()
{
    const SettingsState settings = ref().read(settingsProvider);
    QPointer<CurrentCompany> company = ref().read(currentCompanyProvider);
    if (!company->isConfigured()) {
        co_return;
    }
    const std::shared_ptr<AuditCloudClient> cloud = ref().read(auditCloudClientProvider);
    if (!cloud) {
        setState(state().copyWith(
            std::nullopt, false, std::nullopt, QStringLiteral("Cloud connection not available")));
        co_return;
    }
    // Before the silent re-login at start has answered the read would only be refused; the live feed
    // reads the list once the session starts.
    if (!cloud->hasSession()) {
        co_return;
    }
    const std::optional<CloudScope> scope = company->scope();
    if (!scope) {
        co_return;
    }
    setState(state().copyWith(std::nullopt, true));
    const auto tag = settings.deviceTag();
    if (!tag) {
        setState(state().copyWith(std::nullopt, false, std::nullopt, QStringLiteral("No device tag")));
        co_return;
    }
    const auto owner = listOwner(*company, settings);
    const auto alive = aliveToken();
    auto repository = ref().read(projectRepositoryProvider);
    QCoro::Task<QList<CloudAudit>> fetching
        = repository->fetchTeamAudits(*scope, *tag, settings.settings->companyUserId);
    const QList<CloudAudit> audits = co_await fetching;
    if (alive.expired()) {
        co_return;
    }
    // Signed in elsewhere meanwhile: the rows are the old company's, and the new one loads its own.
    if (!company || listOwner(*company, ref().read(settingsProvider)) != owner) {
        co_return;
    }
    setState(TeamAuditsState::loaded(audits));
}

void TeamAuditsNotifier::applyCloudAudits(const QList<CloudAudit>& audits)
{
    if (TeamAuditsState::sameAudits(state().audits, audits)) {
        return;
    }
    setState(state().withLiveAudits(audits));
}

void TeamAuditsNotifier::clear()
{
    setState(TeamAuditsState{});
}

void TeamAuditsNotifier::toggleGroupCollapsed(const QString& creatorName)
{
    setState(state().withGroupToggled(creatorName));
}
