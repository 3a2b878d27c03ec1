/*
 * Shows this device to others on a realtime presence channel and gathers who is online, joins,
 * leaves and project changes into one CollaborationState, which publish() stores and sends out
 * whole. start() reads the settings and the client, listens for project changes, joins the
 * presence channel and only then starts the heartbeat, which tracks this device again at each
 * tick. Each of the three channels is paired with a listener object that owns its connections, so
 * destroying the listener silences its handlers. The access channel stands apart: it can be joined
 * without start() and leads to a fresh read of the user's grants. followSignedIn() compares the
 * settings and company with the values kept at the start and leaves through stop() when they no
 * longer match.
 */
#include "cloud/live/CloudPresenceService.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QLoggingCategory>

#include "cloud/backend/BackendClient.h"
#include "cloud/backend/RealtimeChange.h"
#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/live/LiveChannels.h"
#include "core/demo/DemoData.h"
#include "core/repositories/CompanyDirectory.h"
#include "core/services/AuditCloudClient.h"
#include "core/settings/AppSettings.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcPresence, "vorda.live.presence")

namespace {

QString nowText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// The first payload of a join or leave, or an empty one.
QJsonObject firstOf(const QList<QJsonObject>& metas)
{
    // first() must not be called on an empty list. The empty object returned instead names no
    // company, so isOfThisCompany() refuses it whenever a company id is set.
    return metas.isEmpty() ? QJsonObject{} : metas.first();
}

// Reads one presence payload; none when a field that must be text is not.
std::optional<Collaborator> collaboratorOf(const QJsonObject& payload)
{
    const QJsonValue name = payload.value(QLatin1String("user_name"));
    const QJsonValue device = payload.value(QLatin1String("device_id"));
    const QJsonValue project = payload.value(QLatin1String("project_id"));
    // A missing key and an explicit null both count as absent; any other non-text value refuses
    // the whole payload. So {} gives a collaborator named "Unknown" with no device or project,
    // while a user_name of 7 gives none.
    auto textOrAbsent = [](const QJsonValue& v) { return v.isUndefined() || v.isNull() || v.isString(); };
    if (!textOrAbsent(name) || !textOrAbsent(device) || !textOrAbsent(project))
        return std::nullopt;
    Collaborator collaborator;
    collaborator.userName = name.isString() ? name.toString() : QStringLiteral("Unknown");
    if (device.isString())
        collaborator.deviceId = device.toString();
    if (project.isString())
        collaborator.projectId = project.toString();
    return collaborator;
}

} // namespace

CloudPresenceService::CloudPresenceService(ClientSource client, std::shared_ptr<AuditCloudClient> cloud,
    SettingsStore& settings, const CurrentCompany& company, Options options, QObject* parent)
    : m_client(std::move(client))
    , m_cloud(std::move(cloud))
    , m_settings(settings)
    , m_company(company)
    , m_options(std::move(options))
{
    setParent(parent);
    // Only the interval is set here. The timer first runs at the end of a start() that joined, so
    // nothing is tracked by it before then.
    m_heartbeat.setInterval(m_options.heartbeat);
    connect(&m_heartbeat, &QTimer::timeout, this,
        [this] { runDetached(updatePresence(), lcPresence, "[Presence] Heartbeat failed:"); });
    // Either signal can mean another user or company, and one login may raise both. The slot
    // compares values rather than trusting the signal, so a call that finds nothing changed leaves
    // the channels as they are.
    connect(&m_settings, &SettingsStore::settingsChanged, this, &CloudPresenceService::followSignedIn);
    connect(&m_company, &CurrentCompany::changed, this, &CloudPresenceService::followSignedIn);
}

CloudPresenceService::~CloudPresenceService()
{
    stop();
}

QCoro::Task<Result<std::monostate>> CloudPresenceService::start()
{
    // m_starting covers the time spent waiting for the join: a second call then answers success at
    // once, before the channel is joined, instead of joining twice.
    if (m_started || m_starting)
        co_return Result<std::monostate>::success();
    // Without a company there is nothing to join. That is not an error, and nothing is kept, so a
    // later call goes through the whole start.
    if (!m_company.isConfigured())
        co_return Result<std::monostate>::success();
    // The demo company is local only: it joins nothing, and its sample team is all there is to show.
    if (m_company.isDemo()) {
        // Told again at every start: the screen that starts presence may have begun to listen only now.
        if (m_showsDemoTeam)
            publish(m_state);
        else
            publishOnlineUsers(DemoData::teamMembers());
        co_return Result<std::monostate>::success();
    }
    if (!m_company.schema())
        co_return Error::usage(QStringLiteral("The company connection names no schema"));
    // Both read before anything is kept, so that a later start tries again.
    std::optional<AppSettings> loaded;
    std::shared_ptr<SupabaseClient> client;
    try {
        loaded = m_settings.load();
        client = m_client();
    } catch (const std::exception& error) {
        co_return Error::fromException(error);
    }
    if (!client)
        co_return Error::usage(QString::fromUtf8(kBackendNotInitializedMessage));
    const AppSettings& settings = *loaded;
    // From here to the wait nothing suspends, so the identity fields are all set before any
    // handler or followSignedIn() can read them. followSignedIn() later compares against these
    // copies, not against the settings of the moment.
    m_heldClient = client;
    m_deviceTag = settings.deviceTag();
    m_userName = settings.userName.value_or(QStringLiteral("Unknown"));
    m_deviceId = settings.deviceId;
    m_schema = *m_company.schema();
    m_companyId = m_company.companyId();
    m_companyUserId = settings.companyUserId;
    subscribeProjectChanges();
    // Set before the wait because it also serves as the cancel mark: stop() clears it, and the
    // check after the wait then ends this start without marking it started.
    m_starting = true;
    QPointer<CloudPresenceService> self(this);
    auto joining = joinPresenceChannel();
    co_await joining;
    // Left meanwhile (signed out, another company): not started, so that the next start joins.
    if (!self || !m_starting)
        co_return Result<std::monostate>::success();
    m_starting = false;
    m_started = true;
    // Copied only after the wait: events and presence lists published during the join are already
    // in m_state, and an earlier copy would overwrite them.
    CollaborationState state = m_state;
    state.isConnected = true;
    publish(state);
    m_heartbeat.start();
    co_return Result<std::monostate>::success();
}

void CloudPresenceService::subscribeProjectChanges()
{
    const CloudScope scope{m_companyId.value_or(QString()), m_schema};
    runDetached(releaseChannel(m_projectsChannel, m_projectsListener.get()), lcPresence,
        "[Presence] Leaving the projects channel failed:");
    // Replacing the listener destroys the one before it and with it its connections, so a repeated
    // subscription does not record the same change twice.
    m_projectsListener = std::make_unique<QObject>();
    // The same joined topic as the live-sync coordinator's: the client shares a channel by its name.
    RealtimeChannel* channel = m_heldClient->realtime().channel(LiveChannels::projectsChannelName(scope));
    PostgresChangesFilter projects;
    projects.table = scope.tableName(CloudTable::projects);
    QObject* holder = m_projectsListener.get();
    connect(channel->listenToPostgresChanges(projects, holder), &PostgresChangesListener::changed, holder,
        [this](const RealtimeChange& change) {
            // Changes that auditEventFromChange() does not turn into an event are passed over and
            // leave the state unpublished.
            if (const auto event = LiveChannels::auditEventFromChange(change))
                recordEvent(*event);
        });
    channel->subscribe();
    m_projectsChannel = channel;
}

QCoro::Task<> CloudPresenceService::joinPresenceChannel()
{
    // The old channel and listener are moved into locals and the members cleared before the wait.
    // While the old channel is being left, rebuildCollaborators() finds no channel and does
    // nothing, rather than publishing people from the one on its way out.
    QPointer<RealtimeChannel> previous = m_presenceChannel;
    std::unique_ptr<QObject> previousListener = std::move(m_presenceListener);
    m_presenceChannel.clear();
    if (previous) {
        auto leaving = previous->client()->removeChannel(previous);
        co_await leaving;
    }
    RealtimeChannelOptions options;
    options.presenceEnabled = true;
    // The topic is named by the schema alone: schema "abc" gives "abc_presence". Companies that
    // share a schema therefore meet on one topic, which is why each payload is checked with
    // isOfThisCompany().
    RealtimeChannel* channel
        = m_heldClient->realtime().channel(m_schema + QStringLiteral("_presence"), options);
    m_presenceListener = std::make_unique<QObject>();
    QObject* context = m_presenceListener.get();
    // The list of people is rebuilt in full from the channel's state at each sync. The join and
    // leave handlers below only add to the recent events and do not touch that list.
    connect(channel, &RealtimeChannel::presenceSynced, context, [this] { rebuildCollaborators(); });
    connect(channel, &RealtimeChannel::presenceJoined, context,
        [this](const QString&, const QList<QJsonObject>& metas) {
            if (isOfThisCompany(firstOf(metas)))
                recordEvent(CollaborationEvent{CollaborationEventType::userJoined, {}, {}});
        });
    connect(channel, &RealtimeChannel::presenceLeft, context,
        [this](const QString&, const QList<QJsonObject>& metas) {
            if (isOfThisCompany(firstOf(metas)))
                recordEvent(CollaborationEvent{CollaborationEventType::userLeft, {}, {}});
        });
    // The channel itself shows this device again after a rejoin; the first join tracks it here.
    auto joinedOnce = std::make_shared<bool>(false);
    // The status signal can report Subscribed more than once, so joinedOnce limits this track to
    // the first. It is shared through a pointer because a const lambda cannot change a plain
    // captured bool.
    connect(channel, &RealtimeChannel::statusChanged, context,
        [this, joinedOnce, channel = QPointer<RealtimeChannel>(channel)](
            RealtimeChannel::Status status, const QString&) {
            if (status != RealtimeChannel::Status::Subscribed || *joinedOnce || !channel)
                return;
            *joinedOnce = true;
            // An audit set while the join was under way is what this device shows from the start.
            QJsonObject payload = heartbeatPayload(m_state.currentProjectId);
            // Without a project the payload leaves project_id out and carries online_at in place
            // of last_seen. collaboratorOf() reads a missing project_id like the null that
            // heartbeatPayload() sends, so both show a person with no audit open.
            if (!m_state.currentProjectId) {
                payload = QJsonObject{{QStringLiteral("user_id"), m_deviceTag},
                    {QStringLiteral("user_name"), m_userName}, {QStringLiteral("device_id"), m_deviceId},
                    {QStringLiteral("online_at"), nowText()}};
                if (m_companyId)
                    payload.insert(QStringLiteral("company_id"), *m_companyId);
            }
            runDetached(channel->track(payload), lcPresence, "[Presence] Joining failed:");
        });
    // Set before the wait below, since a presence sync can arrive during the join and
    // rebuildCollaborators() needs the channel to read from.
    m_presenceChannel = channel;
    // Joined, or given up on after the push time-out: start completes either way, and the channel
    // keeps trying by itself.
    auto waiter = std::make_unique<PushWaiter>();
    // The waiter lives in this coroutine's frame and is the context of both the connection and the
    // timer. When the coroutine ends it is destroyed, so whichever of the two comes second no
    // longer fires.
    PushWaiter* joined = waiter.get();
    connect(channel, &RealtimeChannel::statusChanged, joined,
        [joined](RealtimeChannel::Status status, const QString&) {
            if (status == RealtimeChannel::Status::Subscribed)
                Q_EMIT joined->finished(QJsonObject{});
        });
    QTimer::singleShot(m_heldClient->options().realtime.pushTimeout, joined,
        [joined] { Q_EMIT joined->finished(std::nullopt); });
    // Called after all handlers are connected; a status reported during the call itself would
    // otherwise be missed.
    channel->subscribe();
    // If the channel is joined already, its signal came before anyone awaited the waiter, and
    // waiting now would last until the time-out.
    if (channel->state() == RealtimeChannel::State::Joined)
        co_return;
    auto waiting = qCoro(joined, &PushWaiter::finished);
    co_await waiting;
}

bool CloudPresenceService::isOfThisCompany(const QJsonObject& payload) const
{
    // Without a company id every payload is accepted. With one, the value must be the same text:
    // for "c1", a payload with "c2", or with no company_id at all, is refused.
    return !m_companyId || payload.value(QLatin1String("company_id")) == QJsonValue(*m_companyId);
}

QList<Collaborator> CloudPresenceService::collaboratorsFromPresence() const
{
    QList<Collaborator> online;
    if (!m_presenceChannel)
        return online;
    const auto& entries = m_presenceChannel->presenceState();
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        // One presence key can hold several payloads, and each becomes its own entry; nothing is
        // merged. This device's own payload is not filtered out either.
        for (const QJsonObject& payload : entry.value()) {
            if (!isOfThisCompany(payload))
                continue;
            if (const auto collaborator = collaboratorOf(payload))
                online.append(*collaborator);
            else
                qCWarning(lcPresence) << "[Presence] Dropped a presence whose names are not text";
        }
    }
    return online;
}

QJsonObject CloudPresenceService::heartbeatPayload(const std::optional<QString>& projectId) const
{
    // project_id is written even when there is no project, as an explicit null.
    QJsonObject payload{{QStringLiteral("user_id"), m_deviceTag}, {QStringLiteral("user_name"), m_userName},
        {QStringLiteral("device_id"), m_deviceId},
        {QStringLiteral("project_id"), projectId ? QJsonValue(*projectId) : QJsonValue()},
        {QStringLiteral("last_seen"), nowText()}};
    if (m_companyId)
        payload.insert(QStringLiteral("company_id"), *m_companyId);
    return payload;
}

QCoro::Task<> CloudPresenceService::track(std::optional<QString> projectId)
{
    // With no channel joined this does nothing, but setCurrentProject() still stores the project,
    // and the first Subscribed status then tracks it.
    QPointer<RealtimeChannel> channel = m_presenceChannel;
    if (!channel)
        co_return;
    QPointer<CloudPresenceService> self(this);
    auto tracking = channel->track(heartbeatPayload(projectId));
    const BackendStatus status = co_await tracking;
    if (!status.ok())
        qCInfo(lcPresence).noquote() << "[Presence] Track failed:" << status.error().message;
    // Only a cleared project rebuilds the list here, and it does so even when the track failed,
    // from what the channel holds at that moment.
    if (self && !projectId)
        rebuildCollaborators();
}

QCoro::Task<void> CloudPresenceService::setCurrentProject(std::optional<QString> projectId)
{
    if (!m_company.isConfigured())
        co_return;
    QPointer<CloudPresenceService> self(this);
    auto tracking = track(projectId);
    co_await tracking;
    if (!self)
        co_return;
    // The state is copied after the wait, so that what other handlers published meanwhile is kept.
    // The project becomes current whether or not the track succeeded.
    CollaborationState state = m_state;
    state.currentProjectId = projectId;
    publish(state);
    // The list is read once more after a delay. The timer is bound to this object, so it is
    // dropped if the service is destroyed first, and refreshOnlineCollaborators() does nothing if
    // presence has stopped by then.
    if (!projectId)
        QTimer::singleShot(m_options.clearedRefresh, this,
            [this] { runDetached(refreshOnlineCollaborators(), lcPresence, "[Presence] Refresh failed:"); });
}

QCoro::Task<> CloudPresenceService::updatePresence()
{
    // Tells others nothing before start() has finished or when the device has no tag to be known
    // by.
    if (!m_started || m_deviceTag.isEmpty())
        co_return;
    auto tracking = track(m_state.currentProjectId);
    co_await tracking;
}

QCoro::Task<> CloudPresenceService::refreshOnlineCollaborators()
{
    if (!m_started)
        co_return;
    QPointer<CloudPresenceService> self(this);
    auto updating = updatePresence();
    co_await updating;
    if (!self)
        co_return;
    // Read after the track has been answered, again from a fresh copy of the state. If stop() ran
    // during the wait, collaboratorsFromPresence() finds no channel and the list becomes empty.
    CollaborationState state = m_state;
    state.onlineUsers = collaboratorsFromPresence();
    publish(state);
}

void CloudPresenceService::publishOnlineUsers(const QList<Collaborator>& users)
{
    // Before presence has started, a list is taken only for the demo company. The flag remembers
    // that the list came this way, so that followSignedIn() can clear it when the demo is left.
    if (!m_started) {
        if (!m_company.isConfigured() || !m_company.isDemo())
            return;
        m_showsDemoTeam = true;
    }
    CollaborationState state = m_state;
    state.onlineUsers = users;
    state.isConnected = true;
    publish(state);
}

void CloudPresenceService::rebuildCollaborators()
{
    if (!m_presenceChannel)
        return;
    CollaborationState state = m_state;
    state.onlineUsers = collaboratorsFromPresence();
    state.isConnected = true;
    publish(state);
}

void CloudPresenceService::recordEvent(const CollaborationEvent& event)
{
    CollaborationState state = m_state;
    state.recentEvents.prepend(event);
    // Newest first, at most 20: with 20 events held, the prepend makes 21 and the resize drops the
    // last, which is the oldest.
    if (state.recentEvents.size() > 20)
        state.recentEvents.resize(20);
    state.lastEvent = event;
    publish(state);
}

void CloudPresenceService::publish(CollaborationState state)
{
    // Taken by value, so callers change their own copy and m_state moves from one complete state
    // to the next. Listeners are told after it is stored and can read it back.
    m_state = std::move(state);
    Q_EMIT collaborationStream(m_state);
}

QCoro::Task<void> CloudPresenceService::subscribeAccessChanges(QString companyUserId)
{
    // As with the presence channel, the members are emptied before the wait, so followSignedIn()
    // and stop() do not leave the same channel a second time while it is being left here.
    QPointer<RealtimeChannel> previous = m_accessChannel;
    std::unique_ptr<QObject> previousListener = std::move(m_accessListener);
    m_accessChannel.clear();
    QPointer<CloudPresenceService> self(this);
    if (previous) {
        auto leaving = previous->client()->removeChannel(previous);
        co_await leaving;
        if (!self)
            co_return;
    }
    // The demo company's user exists on this device only.
    if (m_company.isDemo())
        co_return;
    std::shared_ptr<SupabaseClient> client = m_client();
    m_heldClient = client;
    m_accessListener = std::make_unique<QObject>();
    RealtimeChannel* channel = client->realtime().channel(QStringLiteral("user_access_") + companyUserId);
    PostgresChangesFilter access;
    access.table = QStringLiteral("user_project_access");
    // Limits the changes delivered to the rows of this one user.
    access.filter = PostgresChangesFilter::equals(QStringLiteral("company_user_id"), companyUserId);
    QObject* holder = m_accessListener.get();
    connect(channel->listenToPostgresChanges(access, holder), &PostgresChangesListener::changed, holder,
        [this, companyUserId] {
            // The changed row itself is not read: any change leads to a read of the full set of
            // grants, so inserts, updates and deletes need no separate handling.
            runDetached(
                fetchAccessibleProjectIds(companyUserId), lcPresence, "[Presence] Access read failed:");
        });
    // A grant changed before the channel listened (since the login's read, or while it was lost) is
    // never delivered: read the grants again at every join.
    connect(channel, &RealtimeChannel::statusChanged, m_accessListener.get(),
        [this, companyUserId](RealtimeChannel::Status status, const QString&) {
            if (status == RealtimeChannel::Status::Subscribed)
                runDetached(
                    fetchAccessibleProjectIds(companyUserId), lcPresence, "[Presence] Access read failed:");
        });
    channel->subscribe();
    m_accessChannel = channel;
    // Remembered apart from m_companyUserId, which only start() sets, so that followSignedIn() can
    // tell whose channel this is even if presence never started.
    m_accessUserId = companyUserId;
}

QCoro::Task<> CloudPresenceService::fetchAccessibleProjectIds(QString companyUserId)
{
    QPointer<CloudPresenceService> self(this);
    // This copy keeps the client alive through the wait, even if the service is destroyed
    // meanwhile; the directory holds only a plain pointer to it.
    const std::shared_ptr<AuditCloudClient> cloud = m_cloud;
    CompanyDirectory directory(cloud.get());
    auto reading = directory.readAccessibleProjectIds(companyUserId);
    const std::optional<QSet<QString>> ids = co_await reading;
    // A failed read changes nothing: the grants in force stay.
    if (!self || !ids)
        co_return;
    // An empty set is an answer too and is sent on: it means no accessible projects, unlike a read
    // that gave none.
    Q_EMIT accessibleProjectIdsStream(*ids);
}

void CloudPresenceService::followSignedIn()
{
    AppSettings settings;
    try {
        settings = m_settings.load();
    } catch (const std::exception& error) {
        // Unreadable settings name no user: the channels of the last one are left below.
        qCWarning(lcPresence) << "[Presence] Settings unreadable:" << error.what();
    }
    const bool signedIn = m_company.isConfigured();
    // The demo team is shown without m_started, so the check further down would return before
    // clearing it.
    if (m_showsDemoTeam && !(signedIn && m_company.isDemo())) {
        m_showsDemoTeam = false;
        publish(CollaborationState{});
    }
    // The user's access channel goes with the user, also where presence itself never started.
    if (m_accessChannel && (!signedIn || settings.companyUserId != m_accessUserId)) {
        runDetached(m_accessChannel->client()->removeChannel(m_accessChannel), lcPresence,
            "[Presence] Leaving the access channel failed:");
        m_accessChannel.clear();
        m_accessListener.reset();
    }
    if (!m_started && !m_starting)
        return;
    // A start under way is compared as well, since the fields are filled before its wait. A
    // different device id counts as a change even for the same user.
    const bool sameUser = signedIn && m_company.companyId() == m_companyId && m_company.schema() == m_schema
        && settings.companyUserId == m_companyUserId && settings.deviceId == m_deviceId;
    if (sameUser) {
        // A new name of the same user on this device (a login that found another device of theirs):
        // the others see it with the next track, which is sent now; a join under way tracks it already.
        const QString userName = settings.userName.value_or(QStringLiteral("Unknown"));
        // The fields are updated before tracking because heartbeatPayload() reads them; the
        // current project is sent along so that the new name does not clear it.
        if (settings.deviceTag() != m_deviceTag || userName != m_userName) {
            m_deviceTag = settings.deviceTag();
            m_userName = userName;
            runDetached(
                track(m_state.currentProjectId), lcPresence, "[Presence] Tracking the new name failed:");
        }
        return;
    }
    qCInfo(lcPresence) << "[Presence] Company changed, leaving";
    // stop() leaves m_state as it is, so the empty state is published separately to clear the old
    // company's people, events and current project from the screens. Joining again takes a new
    // start().
    stop();
    publish(CollaborationState{});
}

void CloudPresenceService::stop()
{
    // The flags are cleared before the channels are left: a start() still waiting for its join
    // sees m_starting false when it resumes and does not mark presence as started.
    m_heartbeat.stop();
    m_started = false;
    m_starting = false;
    if (m_presenceChannel)
        runDetached(m_presenceChannel->client()->removeChannel(m_presenceChannel), lcPresence,
            "[Presence] Leaving the presence channel failed:");
    runDetached(releaseChannel(m_projectsChannel, m_projectsListener.get()), lcPresence,
        "[Presence] Leaving the projects channel failed:");
    if (m_accessChannel)
        runDetached(m_accessChannel->client()->removeChannel(m_accessChannel), lcPresence,
            "[Presence] Leaving the access channel failed:");
    // Cleared only after the removals above have been given their channels. With the pointers
    // empty, a second stop(), such as the destructor's after a sign-out, finds no presence or
    // access channel to leave.
    m_presenceChannel.clear();
    m_projectsChannel.clear();
    m_accessChannel.clear();
    m_presenceListener.reset();
    m_projectsListener.reset();
    m_accessListener.reset();
}
