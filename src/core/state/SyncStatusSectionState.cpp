/*
 * Holds what the sync status section shows: the last sync time, the pending count, the status, the
 * errors and the state of the sync button. Signals from the engine, the settings and the
 * connectivity monitor update single fields, while reload() reads status, errors and queue afresh;
 * a change is announced through changed(). syncNow() runs one pass by hand, in the order
 * connectivity check, sync, photos, short wait, reload. It can outlive this object, so it looks at
 * a QPointer after each wait before touching a member.
 */
#include "core/state/SyncStatusSectionState.h"

#include <QCoroTimer>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>

#include "core/providers/ProviderContainer.h"
#include "core/settings/SettingsStore.h"
#include "core/state/ConnectivityMonitor.h"
#include "core/state/CoreProviders.h"
#include "core/state/services/PhotoPass.h"
#include "core/state/services/ServiceProviders.h"
#include "core/state/services/SyncController.h"
#include "core/state/services/SyncEngine.h"

Q_LOGGING_CATEGORY(lcSyncStatus, "vorda.syncstatus")

SyncStatusSectionState::Deps SyncStatusSectionState::depsFrom(ProviderContainer& providers)
{
    // Filled by position, so the order here has to match the fields of Deps.
    return Deps{providers.read(syncControllerProvider), providers.read(syncEngineProvider),
        providers.read(connectivityMonitorProvider), providers.read(settingsStoreProvider),
        providers.read(photoPassProvider)};
}

SyncStatusSectionState::SyncStatusSectionState(Deps deps, QObject* parent)
    : SyncStatusSectionState(std::move(deps), Options{}, parent)
{ }

SyncStatusSectionState::SyncStatusSectionState(Deps deps, Options options, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_options(options)
{
    m_justSyncedTimer.setSingleShot(true);
    m_justSyncedTimer.setInterval(m_options.justSyncedFor);
    connect(&m_justSyncedTimer, &QTimer::timeout, this, [this] {
        m_justSynced = false;
        Q_EMIT changed();
    });
    if (m_deps.engine) {
        // Taken after the current frame, as a screen redraws once per frame whatever arrives within it.
        connect(m_deps.engine.get(), &SyncEngine::statusStream, this, &SyncStatusSectionState::takeStatus,
            Qt::QueuedConnection);
        connect(m_deps.engine.get(), &SyncEngine::errorsChanged, this, &SyncStatusSectionState::takeErrors,
            Qt::QueuedConnection);
    }
    if (m_deps.settings) {
        // A pass that ran by itself writes the time of the last sync while the section is open.
        connect(m_deps.settings, &SettingsStore::settingsChanged, this, [this](const AppSettings& settings) {
            // The signal comes for changes of other settings too, and those need no redraw here.
            if (settings.lastSyncAt == m_lastSyncAt)
                return;
            m_lastSyncAt = settings.lastSyncAt;
            Q_EMIT changed();
        });
    }
    if (m_deps.connectivity) {
        // "No internet connection" is true only until the network is back.
        connect(m_deps.connectivity.get(), &ConnectivityMonitor::connectivityChanged, this,
            [this](const QList<ConnectivityResult>& results) {
                if (::isOnline(results))
                    clearErrorMessage();
            });
    }
    // Gives the fields their first values. The changed() it emits reaches no outside listener, as
    // none can be connected before the constructor is done.
    reload();
}

// The two reads fail separately: if the settings cannot be loaded, the pending count is still
// updated, and a value that cannot be read keeps its last state. It emits nothing, so callers emit
// changed() themselves.
void SyncStatusSectionState::readQueue()
{
    if (m_deps.settings) {
        try {
            m_lastSyncAt = m_deps.settings->load().lastSyncAt;
        } catch (const std::exception& error) {
            qCWarning(lcSyncStatus).noquote() << "[SyncStatus] Settings unreadable:" << error.what();
        }
    }
    if (m_deps.sync) {
        try {
            m_pendingCount = m_deps.sync->pendingCount();
        } catch (const std::exception& error) {
            qCWarning(lcSyncStatus).noquote() << "[SyncStatus] Pending count unreadable:" << error.what();
        }
    }
}

void SyncStatusSectionState::reload()
{
    readQueue();
    if (m_deps.sync) {
        m_status = m_deps.sync->status();
        m_errors = m_deps.sync->errors();
    }
    Q_EMIT changed();
}

// A running pass goes before the "synced" mark of an earlier one.
SyncStatusSectionState::Button SyncStatusSectionState::button() const
{
    if (m_syncing)
        return Button::syncing;
    return m_justSynced ? Button::synced : Button::syncNow;
}

// A repeated status is dropped without a redraw. Going from idle through syncing to success reads
// the queue once, at success, since the count is still moving during the pass.
void SyncStatusSectionState::takeStatus(SyncStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    // A pass that ran by itself (on a timer, on reconnecting) has sent or queued changes meanwhile.
    if (status != SyncStatus::syncing)
        readQueue();
    Q_EMIT changed();
}

// Reads the whole list at the time of the call, so with queued signals the last one leaves the
// newest errors in place.
void SyncStatusSectionState::takeErrors()
{
    m_errors = m_deps.sync ? m_deps.sync->errors() : QList<SyncError>();
    Q_EMIT changed();
}

void SyncStatusSectionState::clearErrors()
{
    if (m_deps.sync)
        m_deps.sync->clearErrors();
    // Called directly so that the section empties at once instead of waiting for the engine's
    // queued signal.
    takeErrors();
}

// An equal message emits nothing, so clearing one that is already gone is free of redraws. A new
// one is stored before either signal goes out, so listeners read the new value.
void SyncStatusSectionState::setErrorMessage(std::optional<QString> message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged(m_errorMessage);
    Q_EMIT changed();
}

void SyncStatusSectionState::clearErrorMessage()
{
    setErrorMessage(std::nullopt);
}

QCoro::Task<void> SyncStatusSectionState::syncNow()
{
    // Guarded from the press on, not only once the run starts: a second press during the connectivity
    // check would start a second run.
    if (m_pressed)
        co_return;
    m_pressed = true;
    QPointer<SyncStatusSectionState> self(this);
    // Without a connectivity monitor the device counts as online and the run is tried.
    bool online = true;
    if (m_deps.connectivity) {
        QCoro::Task<QList<ConnectivityResult>> check = m_deps.connectivity->checkConnectivity();
        online = ::isOnline(co_await check);
        if (!self)
            co_return;
    }
    if (!online) {
        // Released before the message is announced, so the button accepts a new press from then
        // on.
        m_pressed = false;
        setErrorMessage(QStringLiteral("No internet connection"));
        co_return;
    }
    m_syncing = true;
    m_justSynced = false;
    // Left running, the timer of an earlier pass would fire during this one and emit changed() for
    // nothing.
    m_justSyncedTimer.stop();
    Q_EMIT changed();
    // Whatever fails lands in the engine's status and list; these only keep the button from sticking.
    std::shared_ptr<SyncController> sync = m_deps.sync;
    // The local shared pointers keep both services alive while their tasks run, even if the
    // section and its m_deps are destroyed meanwhile.
    std::shared_ptr<PhotoPass> photos = m_deps.photos;
    if (sync) {
        QCoro::Task<void> run = sync->syncNow();
        co_await run;
        if (!self)
            co_return;
    }
    // Starts only after the sync run has finished. An exception here is logged and the run still
    // goes on to its end, so the button is released.
    if (photos) {
        try {
            QCoro::Task<int> pass = photos->processQueue();
            co_await pass;
        } catch (const std::exception& error) {
            qCWarning(lcSyncStatus).noquote() << "[SyncStatus] Photo pass failed:" << error.what();
        }
        if (!self)
            co_return;
    }
    // The wait returns to the event loop, which lets queued status and error signals arrive before
    // the final reload.
    QCoro::Task<> settle = QCoro::sleepFor(m_options.settle);
    co_await settle;
    if (!self)
        co_return;
    // Done while m_syncing is still true: the fresh figures are in place before the button changes
    // to synced.
    reload();
    m_pressed = false;
    m_syncing = false;
    m_justSynced = true;
    m_justSyncedTimer.start();
    Q_EMIT changed();
}

// The locale is fixed, so the text has the same form whatever the device's language, while the
// time is converted to the device's zone. A missing and an invalid time both read as "Never".
QString SyncStatusSectionState::lastSyncText(const std::optional<QDateTime>& at)
{
    if (!at || !at->isValid())
        return QStringLiteral("Never");
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(at->toLocalTime(), QStringLiteral("MMM d, yyyy h:mm AP"));
}

// There is no default label, so a compiler that checks enum switches can report a status without a
// text. A value outside the enum gives an empty string.
QString SyncStatusSectionState::statusText(SyncStatus status)
{
    switch (status) {
    case SyncStatus::idle:
        return QStringLiteral("Up to date");
    case SyncStatus::syncing:
        return QStringLiteral("Syncing...");
    case SyncStatus::success:
        return QStringLiteral("Synced");
    case SyncStatus::error:
        return QStringLiteral("Error");
    case SyncStatus::offline:
        return QStringLiteral("Offline");
    }
    return {};
}

// 1 gives "Sync Error (1)" and 3 gives "Sync Errors (3)".
QString SyncStatusSectionState::errorTitle(int count)
{
    return QStringLiteral("Sync Error%1 (%2)").arg(count == 1 ? QString() : QStringLiteral("s")).arg(count);
}

// A record id is cut to its first eight characters, as in "areas / 1a2b3c4d...". Without a table
// name the result is empty, even if there is a record id.
QString SyncStatusSectionState::errorSource(const SyncError& error)
{
    if (!error.tableName)
        return {};
    QString text = *error.tableName;
    if (error.recordId)
        text += QStringLiteral(" / ") + error.recordId->left(8) + QStringLiteral("...");
    return text;
}

// The first three errors are not counted: 3 gives an empty text, 4 gives "... and 1 more error"
// and 5 gives "... and 2 more errors".
QString SyncStatusSectionState::moreErrorsText(int count)
{
    const int more = count - 3;
    if (more <= 0)
        return {};
    return QStringLiteral("... and %1 more error%2").arg(more).arg(more == 1 ? QString() : QStringLiteral("s"));
}

// A local time of 14:05:09 reads "2:05:09 PM".
QString SyncStatusSectionState::detailsTime(const QDateTime& at)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(at.toLocalTime(), QStringLiteral("h:mm:ss AP"));
}
