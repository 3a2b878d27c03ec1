#pragma once

#include <QSet>
#include <QString>

#include <optional>

#include "core/settings/UserSettings.h"

struct SettingsStateChanges;

// What the settings provider publishes: the user's settings (none before anything was read) and whether
// they are being read, with the access rules the screens test.
struct SettingsState
{
    std::optional<UserSettings> settings{};
    bool isLoading = false;

    SettingsState copyWith(const SettingsStateChanges& changes) const;

    // Administrators and full users see everything; so does everyone before settings are read.
    bool hasFullAccess() const;
    QSet<QString> allowedProjectIds() const;
    bool canAccessProject(const QString& projectId) const;
    std::optional<QString> deviceTag() const;
};

struct SettingsStateChanges
{
    std::optional<UserSettings> settings{};
    std::optional<bool> isLoading{};
};
