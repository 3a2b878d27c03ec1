#include "core/settings/SettingsState.h"

SettingsState SettingsState::copyWith(const SettingsStateChanges& changes) const
{
    SettingsState copy = *this;
    if (changes.settings)
        copy.settings = changes.settings;
    if (changes.isLoading)
        copy.isLoading = *changes.isLoading;
    return copy;
}

bool SettingsState::isConfigured() const
{
    return settings && settings->isConfigured();
}

bool SettingsState::hasFullAccess() const
{
    return !settings || settings->isCompanyAdmin || settings->accessType == AccessType::full;
}

QSet<QString> SettingsState::allowedProjectIds() const
{
    return settings ? settings->allowedProjectIds : QSet<QString>();
}

bool SettingsState::canAccessProject(const QString& projectId) const
{
    return hasFullAccess() || allowedProjectIds().contains(projectId);
}

std::optional<QString> SettingsState::deviceTag() const
{
    if (!settings)
        return std::nullopt;
    return settings->deviceTag();
}

std::optional<CloudScope> SettingsState::cloudScope() const
{
    // The demo company has no cloud tables: nothing of demo mode may reach a backend.
    if (!settings || !settings->companyId || !settings->companySchema || settings->isDemoCompany())
        return std::nullopt;
    return CloudScope{*settings->companyId, *settings->companySchema};
}
