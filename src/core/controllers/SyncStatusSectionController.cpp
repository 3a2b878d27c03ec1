/*
 * Keeps the state of the sync section: its button, status, error list, waiting count and last sync
 * time. reload() reads everything at once, and signals from the engine, the settings store and the
 * connectivity monitor keep it current afterwards. syncNow() runs the sync, then the photo pass,
 * then a short wait before it shows the result; m_pressed blocks further presses throughout, while
 * m_syncing and m_justSynced decide what button() returns. The static functions at the end turn
 * values into English text.
 */
#include "core/controllers/SyncStatusSectionController.h"

#include <QCoroTimer>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>

#include "core/providers/ProviderContainer.h"
#include "core/services/ConnectivityMonitor.h"
#include "core/services/CoreProviders.h"
#include "core/services/PhotoPass.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncController.h"
#include "core/services/SyncEngine.h"
#include "core/settings/SettingsStore.h"

Q_LOGGING_CATEGORY(lcSyncStatus, "vorda.syncstatus")

SyncStatusSectionController::Deps SyncStatusSectionController::depsFrom(ProviderContainer& providers)
{
    return Deps{providers.read(syncControllerProvider), providers.read(syncEngineProvider),
        providers.read(connectivityMonitorProvider), providers.read(settingsStoreProvider),
        providers.read(photoPassProvider)};
}

SyncStatusSectionController::SyncStatusSectionController(Deps deps, QObject* parent)
    : SyncStatusSectionController(std::move(deps), Options{}, parent)
{ }

SyncStatusSectionController::SyncStatusSectionController(Deps deps, Options options, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_options(options)
{
    // Takes the button from synced back to syncNow once justSyncedFor has passed.
    m_justSyncedTimer.setSingleShot(true);
    m_justSyncedTimer.setInterval(m_options.justSyncedFor);
    connect(&m_justSyncedTimer, &QTimer::timeout, this, [this] {
        m_justSynced = false;
        Q_EMIT changed();
    });
    if (m_deps.engine) {
        // Taken after the current frame, as a screen redraws once per frame whatever arrives within it.
        connect(m_deps.engine.get(), &SyncEngine::statusStream, this,
            &SyncStatusSectionController::takeStatus, Qt::QueuedConnection);
        connect(m_deps.engine.get(), &SyncEngine::errorsChanged, this,
            &SyncStatusSectionController::takeErrors, Qt::QueuedConnection);
    }
    if (m_deps.settings) {
        // A pass that ran by itself writes the time of the last sync while the section is open.
        connect(m_deps.settings, &SettingsStore::settingsChanged, this, [this](const UserSettings& settings) {
            // A save that leaves the sync time alone needs no redraw here.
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
                // Losing the network sets no message here; syncNow() does that when the button is
                // pressed.
                if (::isOnline(results))
                    clearErrorMessage();
            });
    }
    // Fills the members at the start, since the signals report only later changes. Its changed()
    // comes before the creator can connect, so the screen has to read the state itself once after
    // construction.
    reload();
}

// Emits nothing, as both callers do so afterwards. Each source has its own try, so unreadable
// settings do not keep the queue from being counted, and a value that cannot be read keeps its
// earlier state.
void SyncStatusSectionController::readQueue()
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

void SyncStatusSectionController::reload()
{
    readQueue();
    if (m_deps.sync) {
        m_status = m_deps.sync->status();
        m_errors = m_deps.sync->errors();
    }
    Q_EMIT changed();
}

SyncStatusSectionController::Button SyncStatusSectionController::button() const
{
    // m_pressed is not asked: during the connectivity check the button still looks as it did
    // before the press.
    if (m_syncing)
        return Button::syncing;
    return m_justSynced ? Button::synced : Button::syncNow;
}

void SyncStatusSectionController::takeStatus(SyncStatus status)
{
    // Delivery is queued, so a status can arrive after reload() has already read the same one; it
    // is dropped here without another read of the queue.
    if (status == m_status)
        return;
    m_status = status;
    // A pass that ran by itself (on a timer, on reconnecting) has sent or queued changes meanwhile.
    if (status != SyncStatus::syncing)
        readQueue();
    Q_EMIT changed();
}

void SyncStatusSectionController::takeErrors()
{
    // Read at delivery, not carried by the signal, so several queued signals all end with the
    // latest list.
    m_errors = m_deps.sync ? m_deps.sync->errors() : QList<SyncError>();
    Q_EMIT changed();
}

void SyncStatusSectionController::clearErrors()
{
    if (m_deps.sync)
        m_deps.sync->clearErrors();
    // Called directly so the list is read again at once, without waiting for a queued
    // errorsChanged.
    takeErrors();
}

void SyncStatusSectionController::setErrorMessage(std::optional<QString> message)
{
    // Pressing again while still offline, or a connectivity report with no message set, emits
    // nothing.
    if (message == m_errorMessage)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged(m_errorMessage);
    Q_EMIT changed();
}

void SyncStatusSectionController::clearErrorMessage()
{
    setErrorMessage(std::nullopt);
}

QCoro::Task<void> SyncStatusSectionController::syncNow()
{
    // Guarded from the press on, not only once the run starts: a second press during the connectivity
    // check would start a second run.
    if (m_pressed)
        co_return;
    m_pressed = true;
    QPointer<SyncStatusSectionController> self(this);
    bool online = true;
    if (m_deps.connectivity) {
        QCoro::Task<QList<ConnectivityResult>> check = m_deps.connectivity->checkConnectivity();
        online = ::isOnline(co_await check);
        if (!self)
            co_return;
    }
    if (!online) {
        // Released before the message goes out, so a slot reacting to it can already start another
        // try.
        m_pressed = false;
        setErrorMessage(QStringLiteral("No internet connection"));
        co_return;
    }
    m_syncing = true;
    m_justSynced = false;
    // A timer left from the previous run would otherwise fire in the middle of this one.
    m_justSyncedTimer.stop();
    Q_EMIT changed();
    // Whatever fails lands in the engine's status and list; these only keep the button from sticking.
    std::shared_ptr<SyncController> sync = m_deps.sync;
    // These copies live in the coroutine's frame, so a pass under way keeps its object even if the
    // section closes and m_deps goes with it. When that happens during the sync, the photo pass is
    // not started.
    std::shared_ptr<PhotoPass> photos = m_deps.photos;
    if (sync) {
        QCoro::Task<void> run = sync->syncNow();
        co_await run;
        if (!self)
            co_return;
    }
    if (photos) {
        // An exception here is only logged, so the lines below still run and release the button.
        try {
            QCoro::Task<int> pass = photos->processQueue();
            co_await pass;
        } catch (const std::exception& error) {
            qCWarning(lcSyncStatus).noquote() << "[SyncStatus] Photo pass failed:" << error.what();
        }
        if (!self)
            co_return;
    }
    // The button keeps showing syncing during this wait, while the event loop can deliver statuses
    // and errors still queued from the run.
    QCoro::Task<> settle = QCoro::sleepFor(m_options.settle);
    co_await settle;
    if (!self)
        co_return;
    reload();
    m_pressed = false;
    m_syncing = false;
    // Marks the end of a run, whatever its result: failures show in the status and the error list.
    // The changed() from reload() still showed syncing; the one below brings the synced button.
    m_justSynced = true;
    m_justSyncedTimer.start();
    Q_EMIT changed();
}

QString SyncStatusSectionController::lastSyncText(const std::optional<QDateTime>& at)
{
    if (!at || !at->isValid())
        return QStringLiteral("Never");
    // The locale is fixed, so month names and AM/PM do not follow the device's language. The time
    // is converted to local first: 14:05 local reads "2:05 PM".
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(at->toLocalTime(), QStringLiteral("MMM d, yyyy h:mm AP"));
}

QString SyncStatusSectionController::statusText(SyncStatus status)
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
    // Reached only by a value that no case names.
    return {};
}

QString SyncStatusSectionController::errorTitle(int count)
{
    // A count of 1 gives "Sync Error (1)", 3 gives "Sync Errors (3)".
    return QStringLiteral("Sync Error%1 (%2)").arg(count == 1 ? QString() : QStringLiteral("s")).arg(count);
}

QString SyncStatusSectionController::errorSource(const SyncError& error)
{
    // A record id without a table name is not shown at all.
    if (!error.tableName)
        return {};
    QString text = *error.tableName;
    // Eight characters are enough to recognise a long id: "1a2b3c4d5e6f" in table "audits" reads
    // "audits / 1a2b3c4d...". The dots follow a shorter id too.
    if (error.recordId)
        text += QStringLiteral(" / ") + error.recordId->left(8) + QStringLiteral("...");
    return text;
}

QString SyncStatusSectionController::moreErrorsText(int count)
{
    // Counts what goes beyond the first three: 3 or fewer give no text, 4 gives "... and 1 more
    // error", 5 gives "... and 2 more errors".
    const int more = count - 3;
    if (more <= 0)
        return {};
    return QStringLiteral("... and %1 more error%2")
        .arg(more)
        .arg(more == 1 ? QString() : QStringLiteral("s"));
}

QString SyncStatusSectionController::detailsTime(const QDateTime& at)
{
    // Shows seconds but no date, unlike lastSyncText(): 14:05:09 local reads "2:05:09 PM".
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(at.toLocalTime(), QStringLiteral("h:mm:ss AP"));
}
