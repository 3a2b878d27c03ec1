/*
 * Copies the published settings state with replaced fields and answers access questions from it.
 */
#include "core/settings/SettingsState.h"

SettingsState SettingsState::copyWith(const SettingsStateChanges& changes) const
{
    SettingsState copy = *this;
    // Unset means unchanged, so a copy cannot go back to having no settings.
    if (changes.settings)
        copy.settings = changes.settings;
    if (changes.isLoading)
        copy.isLoading = *changes.isLoading;
    return copy;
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
    // A non-administrator without full access and with allowed ids {a, b} passes for a and not for
    // c.
    return hasFullAccess() || allowedProjectIds().contains(projectId);
}

std::optional<QString> SettingsState::deviceTag() const
{
    if (!settings)
        return std::nullopt;
    return settings->deviceTag();
}
