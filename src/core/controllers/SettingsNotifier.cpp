#include "core/controllers/SettingsNotifier.h"

#include <QLoggingCategory>
#include <QTimer>

#include "core/services/CoreProviders.h"
#include "core/settings/SettingsStore.h"

Q_LOGGING_CATEGORY(lcSettingsState, "vorda.state.settings")

SettingsState SettingsNotifier::build()
{
    // The first load runs as soon as the current step of the event loop ends.
    QTimer::singleShot(0, [this, alive = aliveToken()] {
        if (alive.expired()) {
            return;
        }
        [](SettingsNotifier* self, std::weak_ptr<void> token) -> QCoro::Task<> {
            try {
                QCoro::Task<> loading = self->load();
                co_await loading;
            } catch (const std::exception& error) {
                // The state stays loading and no listener is registered; the next screen build tries again.
                if (!token.expired()) {
                    qCWarning(lcSettingsState) << "Settings could not be read:" << error.what();
                }
            }
        }(this, alive);
    });
    return SettingsState{std::nullopt, true};
}

QCoro::Task<> SettingsNotifier::load()
{
    auto store = ref().read(settingsStoreProvider);
    // The company follows the store before this state does: a listener of this state that asks the
    // company finds the one of the same save.
    ref().read(currentCompanyProvider);
    const AppSettings settings = store->load();
    setState(SettingsState{settings, false});
    // One connection, however often the settings are loaded again.
    QObject::disconnect(m_saved);
    m_saved = QObject::connect(store, &SettingsStore::settingsChanged, &m_listening,
        [this](const UserSettings& saved) { applySaved(saved); });
    co_return;
}

QCoro::Task<> SettingsNotifier::reload()
{
    setState(state().copyWith({.isLoading = true}));
    auto store = ref().read(settingsStoreProvider);
    const AppSettings settings = store->load();
    setState(SettingsState{settings, false});
    co_return;
}

void SettingsNotifier::applySaved(const UserSettings& settings)
{
    setState(state().copyWith({.settings = settings}));
}

QCoro::Task<> SettingsNotifier::updateAllowedProjectIds(QSet<QString> ids)
{
    auto store = ref().read(settingsStoreProvider);
    store->save(store->load().copyWith({.allowedProjectIds = ids}));
    if (state().settings) {
        UserSettings user = *state().settings;
        user.allowedProjectIds = ids;
        setState(state().copyWith({.settings = user}));
    }
    co_return;
}
