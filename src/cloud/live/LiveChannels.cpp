/*
 * Joins two realtime channels, one for the audits of a company and one for the rows of a single
 * project, and turns their row changes into collaboration events. Each subscribe call leaves the
 * channel it replaces, registers its listeners, stores the channel and only then subscribes. A
 * listener object is the context of a channel's connections and also the holder under which its
 * change listeners are registered, so it has to outlive the start of releaseChannel(). Once
 * disposed, the object emits no events and joins nothing.
 */
#include "cloud/live/LiveChannels.h"

#include <QLoggingCategory>

#include "cloud/backend/BackendClient.h"
#include "cloud/backend/RealtimeChange.h"
#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcLiveChannels, "vorda.live.channels")

namespace {

PostgresChangesFilter changesOf(const QString& table, const QString& filter = {})
{
    PostgresChangesFilter changes;
    changes.table = table;
    changes.filter = filter;
    return changes;
}

// The new row, or the old one (its key) when a delete left the new one empty.
QJsonObject rowOf(const RealtimeChange& change)
{
    return change.record.isEmpty() ? change.oldRecord : change.record;
}

} // namespace

// Takes the holder's listeners off the channel first and removes the channel from its client only
// when removePostgresChanges() returns false. The holder must be alive when this is called; it is
// not used after that first step. A channel that is already destroyed needs nothing.
QCoro::Task<> releaseChannel(QPointer<RealtimeChannel> channel, QObject* holder)
{
    if (!channel)
        co_return;
    if (channel->removePostgresChanges(holder))
        co_return;
    auto removing = channel->client()->removeChannel(channel);
    co_await removing;
}

LiveChannels::LiveChannels(ClientSource client, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
{ }

LiveChannels::~LiveChannels()
{
    unsubscribeAll();
}

// Schema "acme" and project "p1" give "acme_data_p1".
QString LiveChannels::dataChannelName(const CloudScope& scope, const QString& projectId)
{
    return scope.schema + QStringLiteral("_data_") + projectId;
}

QString LiveChannels::projectsChannelName(const CloudScope& scope)
{
    return scope.schema + QStringLiteral("_projects_realtime");
}

// The row's id becomes the event's projectId, so a row whose id is missing, empty or not text,
// such as the number 7, gives no event. A delete is read from the old row when the new one is
// empty.
std::optional<CollaborationEvent> LiveChannels::auditEventFromChange(const RealtimeChange& change)
{
    CollaborationEvent event;
    switch (change.type) {
    case RealtimeChange::Type::Insert:
        event.type = CollaborationEventType::auditCreated;
        break;
    case RealtimeChange::Type::Update:
        event.type = CollaborationEventType::auditUpdated;
        break;
    case RealtimeChange::Type::Delete:
        event.type = CollaborationEventType::auditDeleted;
        break;
    }
    event.data = rowOf(change);
    const QJsonValue id = event.data.value(QLatin1String("id"));
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    event.projectId = id.toString();
    return event;
}

// Asks the source anew on each call and turns a null client into a usage error the subscribe
// methods return.
Result<std::shared_ptr<SupabaseClient>> LiveChannels::currentClient() const
{
    if (std::shared_ptr<SupabaseClient> client = m_client())
        return client;
    return Error::usage(QString::fromUtf8(kBackendNotInitializedMessage));
}

// Emits joined() at each Subscribed status, a later rejoin included. The channel must already be
// stored in its member before it subscribes, because the handler ignores a channel that is neither
// of the two current ones, such as one that was just left.
void LiveChannels::watchJoins(RealtimeChannel* channel, QObject* listener)
{
    connect(channel, &RealtimeChannel::statusChanged, listener,
        [this, channel = QPointer<RealtimeChannel>(channel)](RealtimeChannel::Status status, const QString&) {
            if (!channel || (channel != m_dataChannel && channel != m_projectsChannel))
                return;
            if (status == RealtimeChannel::Status::Subscribed && !m_disposed)
                Q_EMIT joined();
        });
}

void LiveChannels::emitEvent(const CollaborationEvent& event)
{
    if (!m_disposed)
        Q_EMIT events(event);
}

// Accepts a change only from the expected table, with a non-empty text id and an area_id that is
// absent, null or text. Anything else gives no event, and the caller logs the drop.
std::optional<CollaborationEvent> LiveChannels::dataEventFromChange(const CloudScope& scope,
    const QString& projectId, CollaborationEventType type, const QString& table, const RealtimeChange& change)
{
    const QJsonObject row = rowOf(change);
    const QJsonValue id = row.value(QLatin1String("id"));
    const QJsonValue areaId = row.value(QLatin1String("area_id"));
    const bool keyed = id.isString() && !id.toString().isEmpty();
    const bool areaReadable = areaId.isUndefined() || areaId.isNull() || areaId.isString();
    if (change.table != scope.tableName(table) || !keyed || !areaReadable)
        return std::nullopt;
    // The event is about the pole, so the ids change places: a flood row with id "f1" and pole_id
    // "p9" becomes flood_id "f1" and id "p9". Without a text pole_id only flood_id is sent.
    if (table == CloudTable::poleFloods) {
        // A delete may carry the key alone: the local copy of the flood still knows its pole.
        QJsonObject pole{{QStringLiteral("flood_id"), id}};
        if (const QJsonValue poleId = row.value(QLatin1String("pole_id")); poleId.isString())
            pole.insert(QStringLiteral("id"), poleId);
        return CollaborationEvent{type, projectId, pole};
    }
    return CollaborationEvent{type, projectId, row};
}

// Success means the subscription was requested; joined() tells when the channel is really up. The
// old project's channel is left before the client is looked up, so an error return leaves no data
// channel at all.
QCoro::Task<BackendStatus> LiveChannels::subscribeProjectData(CloudScope scope, QString projectId)
{
    if (m_disposed)
        co_return BackendStatus::success();
    // Asking again for the project already listened to keeps its channel and listeners.
    if (m_dataChannel && m_dataProjectId == projectId)
        co_return BackendStatus::success();
    auto leaving = leaveProjectData();
    co_await leaving;
    const Result<std::shared_ptr<SupabaseClient>> source = currentClient();
    if (!source)
        co_return source.error();
    const std::shared_ptr<SupabaseClient>& client = *source;
    // Keeps the client alive while its channel is in use, since the local pointer ends with this
    // call.
    m_heldClient = client;
    m_dataProjectId = projectId;
    m_dataListener = std::make_unique<QObject>();
    RealtimeChannel* channel = client->realtime().channel(dataChannelName(scope, projectId));
    // Only areas are filtered by project. Events of the other three tables carry the projectId
    // subscribed to, which is not read from their rows.
    const struct
    {
        QString table;
        QString filter;
        CollaborationEventType type;
    } subscriptions[] = {
        {CloudTable::areas, PostgresChangesFilter::equals(QStringLiteral("project_id"), projectId),
            CollaborationEventType::areaChanged},
        {CloudTable::fixtures, {}, CollaborationEventType::fixtureChanged},
        {CloudTable::poles, {}, CollaborationEventType::poleChanged},
        // A flood's change is its pole's: the pole's floods are read again.
        {CloudTable::poleFloods, {}, CollaborationEventType::poleChanged},
    };
    // All four listeners share one holder, so a single release takes them off together. They are
    // registered before subscribe() because the join request tells the server which changes to
    // send.
    for (const auto& subscription : subscriptions) {
        const QString table = subscription.table;
        const CollaborationEventType type = subscription.type;
        QObject* holder = m_dataListener.get();
        connect(
            channel->listenToPostgresChanges(changesOf(scope.tableName(table), subscription.filter), holder),
            &PostgresChangesListener::changed, holder,
            [this, scope, projectId, type, table](const RealtimeChange& change) {
                if (const auto event = dataEventFromChange(scope, projectId, type, table, change))
                    emitEvent(*event);
                else
                    qCWarning(lcLiveChannels) << "[LiveChannels] Dropped a change of" << change.table
                                              << "that is not a readable row of" << scope.tableName(table);
            });
    }
    connect(channel, &RealtimeChannel::statusChanged, m_dataListener.get(),
        [projectId](RealtimeChannel::Status status, const QString&) {
            if (status == RealtimeChannel::Status::Subscribed)
                qCDebug(lcLiveChannels) << "Subscribed to data changes for project" << projectId;
        });
    m_dataChannel = channel;
    watchJoins(channel, m_dataListener.get());
    channel->subscribe();
    co_return BackendStatus::success();
}

// The members are emptied before the wait, so code that runs meanwhile sees no data channel. The
// listener moves into a local, which keeps the holder alive until the release has finished.
QCoro::Task<> LiveChannels::leaveProjectData()
{
    QPointer<RealtimeChannel> channel = m_dataChannel;
    std::unique_ptr<QObject> listener = std::move(m_dataListener);
    m_dataChannel.clear();
    m_dataProjectId.reset();
    if (!channel)
        co_return;
    auto releasing = releaseChannel(channel, listener.get());
    co_await releasing;
}

// Works like subscribeProjectData(), but recognises a repeated call by the channel's name, which
// depends on the schema alone. Moving to another company therefore releases the previous channel
// first.
QCoro::Task<BackendStatus> LiveChannels::subscribeProjectChanges(CloudScope scope)
{
    if (m_disposed)
        co_return BackendStatus::success();
    const QString name = projectsChannelName(scope);
    // Already listening on this company's channel: a second subscription would only rejoin it.
    if (m_projectsChannel && m_projectsChannel->name() == name)
        co_return BackendStatus::success();
    QPointer<RealtimeChannel> previous = m_projectsChannel;
    std::unique_ptr<QObject> previousListener = std::move(m_projectsListener);
    m_projectsChannel.clear();
    if (previous) {
        auto releasing = releaseChannel(previous, previousListener.get());
        co_await releasing;
    }
    const Result<std::shared_ptr<SupabaseClient>> source = currentClient();
    if (!source)
        co_return source.error();
    const std::shared_ptr<SupabaseClient>& client = *source;
    m_heldClient = client;
    m_projectsListener = std::make_unique<QObject>();
    RealtimeChannel* channel = client->realtime().channel(name);
    QObject* holder = m_projectsListener.get();
    connect(channel->listenToPostgresChanges(changesOf(scope.tableName(CloudTable::projects)), holder),
        &PostgresChangesListener::changed, holder, [this, scope](const RealtimeChange& change) {
            // Changes of another table are skipped silently, while a projects row without a usable
            // id is logged.
            if (change.table != scope.tableName(CloudTable::projects))
                return;
            if (const auto event = auditEventFromChange(change))
                emitEvent(*event);
            else
                qCWarning(lcLiveChannels) << "[LiveChannels] Dropped a projects change without a text id";
        });
    m_projectsChannel = channel;
    watchJoins(channel, m_projectsListener.get());
    channel->subscribe();
    co_return BackendStatus::success();
}

// Does not wait for the channels to be left, so the destructor can call it. A QCoro task runs at
// once up to its first suspension, so each release has used its holder before the listeners are
// reset below; resetting them earlier would pass a null holder.
void LiveChannels::unsubscribeAll()
{
    if (m_dataChannel)
        runDetached(releaseChannel(m_dataChannel, m_dataListener.get()), lcLiveChannels,
            "[LiveChannels] Leaving the data channel failed:");
    if (m_projectsChannel)
        runDetached(releaseChannel(m_projectsChannel, m_projectsListener.get()), lcLiveChannels,
            "[LiveChannels] Leaving the projects channel failed:");
    m_dataChannel.clear();
    m_projectsChannel.clear();
    m_dataProjectId.reset();
    // The listeners go with the channels: a change that still arrives reaches nobody.
    m_dataListener.reset();
    m_projectsListener.reset();
}

// Later subscribe calls return success without joining, so a caller that is late during shutdown
// gets no error.
void LiveChannels::dispose()
{
    unsubscribeAll();
    m_disposed = true;
}
