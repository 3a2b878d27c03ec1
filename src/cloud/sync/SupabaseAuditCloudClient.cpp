/*
 * Turns the repositories' table calls into requests on the backend client, and its answers into
 * CloudReply values. Each table call looks up the client, builds a query, awaits it and converts
 * the outcome; without a client it answers with a usage error and sends nothing. Reading does more
 * than writing, since incoming rows are checked for their shape and stripped of photo references
 * that are not the company's. The session methods go by the auth client's current session.
 */
#include "cloud/sync/SupabaseAuditCloudClient.h"

#include <QLoggingCategory>

#include <exception>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/backend/TableQuery.h"
#include "cloud/photos/PhotoUrls.h"
#include "core/settings/CloudScope.h"
#include "model/PhotoOrigin.h"

Q_LOGGING_CATEGORY(lcCloudTables, "vorda.cloud.tables")

namespace {

CloudReply notInitialized()
{
    return Error::usage(QString::fromUtf8(kBackendNotInitializedMessage));
}

CloudReply fromStatus(const BackendStatus& status)
{
    return status.ok() ? CloudReply::success() : CloudReply(status.error());
}

// A filter with entries in anyOf becomes a membership test and its value is ignored; otherwise the
// column must equal the value. An empty filter list adds no condition at all, so callers of
// update() and remove() have to name the rows they mean.
TableQuery filtered(SupabaseClient& client, const QString& table, const QList<CloudFilter>& filters)
{
    TableQuery query = client.table(table);
    for (const CloudFilter& filter : filters) {
        if (filter.anyOf.isEmpty())
            query.eq(filter.column, filter.value);
        else
            query.in(filter.column, filter.anyOf);
    }
    return query;
}

// The schema of a company table (schema + "_" + table); empty for a shared table.
QString companyPrefixOf(const QString& table)
{
    for (const QString& name : {CloudTable::areas, CloudTable::poles, CloudTable::poleFloods,
             CloudTable::fixtures, CloudTable::poleTemplates, CloudTable::fixtureTemplates,
             CloudTable::projects, CloudTable::photos}) {
        // The underscore belongs to the match, so a name that merely ends in the same letters is
        // not cut. For a table constant of poles, acme_poles would lose the 6 characters of _poles
        // and leave acme.
        const QString suffix = QLatin1Char('_') + name;
        if (table.endsWith(suffix) && table.size() > suffix.size())
            return table.chopped(suffix.size());
    }
    return {};
}

} // namespace

SupabaseAuditCloudClient::SupabaseAuditCloudClient(SilentRefresh silentRefresh, ClientSource client)
    : m_silentRefresh(std::move(silentRefresh))
    , m_client(std::move(client))
{ }

SupabaseAuditCloudClient::ClientSource SupabaseAuditCloudClient::processClient()
{
    return []() -> std::shared_ptr<SupabaseClient> { return BackendClient::sharedClient(); };
}

QCoro::Task<CloudReply> SupabaseAuditCloudClient::select(CloudQuery query)
{
    // Held until the coroutine ends, so the client outlives the waits even if its source lets go
    // of it meanwhile.
    const std::shared_ptr<SupabaseClient> client = m_client();
    if (!client)
        co_return notInitialized();
    TableQuery request = filtered(*client, query.table, query.filters);
    request.select(query.columns);
    if (!query.orderBy.isEmpty())
        request.order(query.orderBy, query.ascending ? Qt::AscendingOrder : Qt::DescendingOrder,
            query.nullsLast ? TableQuery::Nulls::Last : TableQuery::Nulls::Default);
    // A limit of 0 or less means no limit.
    if (query.limit > 0)
        request.limit(query.limit);
    QCoro::Task<BackendResult<QJsonArray>> fetching = request.fetch();
    auto rows = co_await fetching;
    if (!rows.ok())
        co_return rows.error();
    QList<QJsonObject> list;
    for (const QJsonValue& row : rows.value()) {
        // Read as an empty row, a stray value would pass for a row without an owner.
        if (!row.isObject())
            co_return Error{
                {}, QStringLiteral("the answer of %1 holds a value that is not a row").arg(query.table), {}};
        list.append(row.toObject());
    }
    // A teammate's row may name any address or folder: only the company's own photos come through.
    const PhotoOrigin origin = companyPhotoOrigin(*client, companyPrefixOf(query.table));
    // keepCompanyPhotos() changes the row in place and returns what it took out, so the loop needs
    // references into the list that is handed back.
    for (QJsonObject& row : list) {
        const QStringList dropped = keepCompanyPhotos(row, origin);
        // The id comes out of the row itself, so the log takes at most 64 characters of it.
        if (!dropped.isEmpty())
            qCWarning(lcCloudTables).noquote()
                << "[PhotoStorage] Dropped photo references outside the company's storage from" << query.table
                << row.value(QLatin1String("id")).toString().left(64) << dropped.join(QLatin1String(", "));
    }
    co_return list;
}

QCoro::Task<CloudReply> SupabaseAuditCloudClient::upsert(QString table, QJsonObject row, QString onConflict)
{
    const std::shared_ptr<SupabaseClient> client = m_client();
    if (!client)
        co_return notInitialized();
    // The conflict columns arrive as one text: "id, name" gives id and name without the blank, and
    // an empty text gives an empty list.
    QStringList conflict = onConflict.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& column : conflict)
        column = column.trimmed();
    TableQuery request = client->table(table);
    QCoro::Task<BackendStatus> sending = request.upsert(row, conflict);
    co_return fromStatus(co_await sending);
}

QCoro::Task<CloudReply> SupabaseAuditCloudClient::update(
    QString table, QList<CloudFilter> filters, QJsonObject values)
{
    const std::shared_ptr<SupabaseClient> client = m_client();
    if (!client)
        co_return notInitialized();
    TableQuery request = filtered(*client, table, filters);
    QCoro::Task<BackendStatus> sending = request.update(values);
    co_return fromStatus(co_await sending);
}

QCoro::Task<CloudReply> SupabaseAuditCloudClient::remove(QString table, QList<CloudFilter> filters)
{
    const std::shared_ptr<SupabaseClient> client = m_client();
    if (!client)
        co_return notInitialized();
    TableQuery request = filtered(*client, table, filters);
    QCoro::Task<BackendStatus> sending = request.remove();
    co_return fromStatus(co_await sending);
}

// Tries the re-login at most once, and not at all while a session exists. The session is looked up
// again at the end, so a re-login that returns normally without opening one still gives false.
QCoro::Task<bool> SupabaseAuditCloudClient::ensureSession()
{
    const std::shared_ptr<SupabaseClient> client = m_client();
    if (!client)
        co_return false;
    if (client->auth().currentSession())
        co_return true;
    if (m_silentRefresh) {
        try {
            QCoro::Task<> refreshing = m_silentRefresh();
            co_await refreshing;
        } catch (const std::exception& error) {
            // A failed re-login only means there is still no session.
            qCInfo(lcCloudTables) << "silent re-login failed:" << error.what();
        }
    }
    co_return client->auth().currentSession().has_value();
}

// Only looks; unlike ensureSession() it starts no re-login.
bool SupabaseAuditCloudClient::hasSession() const
{
    const std::shared_ptr<SupabaseClient> client = m_client();
    return client && client->auth().currentSession();
}

// Runs the callback at each sessionChanged that carries a session, not just the first, and ignores
// those without one. A session already open triggers nothing by itself, so hasSession() has to be
// asked separately. Without a client the returned connection is invalid, and a client made later
// is not picked up. The connection ends with the context object.
QMetaObject::Connection SupabaseAuditCloudClient::whenSessionStarts(
    QObject* context, std::function<void()> then)
{
    const std::shared_ptr<SupabaseClient> client = m_client();
    if (!client)
        return {};
    return QObject::connect(&client->auth(), &AuthClient::sessionChanged, context,
        [then = std::move(then)](const std::optional<AuthSession>& session) {
            if (session)
                then();
        });
}
