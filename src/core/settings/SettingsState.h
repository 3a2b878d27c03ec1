#pragma once

#include <QSet>
#include <QString>

#include <optional>

#include "core/settings/AppSettings.h"
#include "core/settings/CloudScope.h"

struct SettingsStateChanges;

// What the settings provider publishes: the settings (none before anything was read) and whether they
// are being read, with the access rules the screens test.
struct SettingsState
{
    std::optional<AppSettings> settings{};
    bool isLoading = false;

    SettingsState copyWith(const SettingsStateChanges& changes) const;

    bool isConfigured() const;
    // Administrators and full users see everything; so does everyone before settings are read.
    bool hasFullAccess() const;
    QSet<QString> allowedProjectIds() const;
    bool canAccessProject(const QString& projectId) const;
    std::optional<QString> deviceTag() const;
    // The company's cloud scope whenever id and schema are both set; unlike isConfigured it asks
    // nothing of code or e-mail.
    std::optional<CloudScope> cloudScope() const;
};

struct SettingsStateChanges
{
    std::optional<AppSettings> settings{};
    std::optional<bool> isLoading{};
};
