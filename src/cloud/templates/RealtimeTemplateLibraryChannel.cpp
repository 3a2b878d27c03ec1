/*
 * Holds at most one realtime channel for a company's two template tables and passes on each change
 * as a bare templatesChanged, without telling what changed. Subscribing first leaves the channel
 * held before, so a second call switches to another company. Client and channel are stored
 * together, because the channel has to be removed through the client that opened it.
 */
#include "cloud/templates/RealtimeTemplateLibraryChannel.h"

#include <QLoggingCategory>

#include "cloud/backend/BackendClient.h"
#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/settings/CloudScope.h"

Q_LOGGING_CATEGORY(lcTemplateChannel, "vorda.cloud.templates")

RealtimeTemplateLibraryChannel::RealtimeTemplateLibraryChannel(ClientSource client)
    : m_clientSource(std::move(client))
{ }

RealtimeTemplateLibraryChannel::~RealtimeTemplateLibraryChannel() = default;

RealtimeTemplateLibraryChannel::ClientSource RealtimeTemplateLibraryChannel::processClient()
{
    return []() -> std::shared_ptr<SupabaseClient> { return BackendClient::sharedClient(); };
}

QCoro::Task<> RealtimeTemplateLibraryChannel::subscribe(QString schema)
{
    QCoro::Task<> leaving = unsubscribe();
    co_await leaving;
    std::shared_ptr<SupabaseClient> client = m_clientSource ? m_clientSource() : nullptr;
    if (!client || schema.isEmpty()) {
        qCInfo(lcTemplateChannel).noquote()
            << "[TemplateLibrary] No templates channel without a backend client and a schema";
        co_return;
    }
    const CloudScope scope{QString(), schema};
    RealtimeChannel* channel = client->realtime().channel(schema + QStringLiteral("_templates_realtime"));
    for (const QString& table : {CloudTable::fixtureTemplates, CloudTable::poleTemplates}) {
        PostgresChangesFilter filter;
        filter.table = scope.tableName(table);
        // With this object as context, the connection ends when it is destroyed.
        connect(channel->listenToPostgresChanges(filter, this), &PostgresChangesListener::changed, this,
            [this] { Q_EMIT templatesChanged(); });
    }
    // Comes after both listeners are in place, so the channel knows both table filters when it
    // joins.
    channel->subscribe();
    m_client = std::move(client);
    m_channel = channel;
}

QCoro::Task<> RealtimeTemplateLibraryChannel::unsubscribe()
{
    // The members are emptied before the wait, so a second call during it finds nothing to remove.
    const std::shared_ptr<SupabaseClient> client = std::move(m_client);
    QPointer<RealtimeChannel> channel = m_channel;
    m_channel = nullptr;
    if (!client || !channel)
        co_return;
    QCoro::Task<> removing = client->realtime().removeChannel(channel);
    co_await removing;
}
