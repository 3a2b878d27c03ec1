#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include "core/providers/NotifierProvider.h"
#include "core/settings/SettingsState.h"

// The settings state every list and screen is filtered by: the user's side of the saved settings, never
// the company (that is CurrentCompany's). Loads once on creation, then follows every save of the settings
// store (login, disconnect, access changes) without reading again.
class SettingsNotifier : public Notifier<SettingsState>
{
public:
    SettingsState build() override;

    QCoro::Task<> load();
    // Reads the store again, showing the loading state meanwhile (after the settings screen closed).
    QCoro::Task<> reload();
    void applySaved(const UserSettings& settings);
    // Saves the ids as the settings' allowed projects, then puts them into the state.
    QCoro::Task<> updateAllowedProjectIds(QSet<QString> ids);

private:
    // Ends the store's connection with the notifier.
    QObject m_listening;
    QMetaObject::Connection m_saved;
};
