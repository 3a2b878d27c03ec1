/*
 * Keeps one row per user and device in a backend table, so that the app can tell on how many other
 * devices a user is registered. Each method fetches the shared backend client anew and does
 * nothing, or answers 0, when there is none. Backend errors are logged and never reach the caller.
 */
#include "cloud/auth/SupabaseDeviceSessionService.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLoggingCategory>

#include "cloud/backend/BackendClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/backend/TableQuery.h"

Q_LOGGING_CATEGORY(lcDeviceSessions, "vorda.devices")

namespace {

const QString kTable = QStringLiteral("device_sessions");

// Built outside the coroutines: GCC 12 can end a braced list's array too early inside one.
QJsonObject sessionRow(const QString& companyUserId, const QString& deviceId, const QString& platform)
{
    // The time comes from this device's clock, in UTC, and is renewed each time the device
    // registers.
    return QJsonObject{{QStringLiteral("company_user_id"), companyUserId},
        {QStringLiteral("device_id"), deviceId}, {QStringLiteral("device_platform"), platform},
        {QStringLiteral("last_seen_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
}

// The pair that identifies a row: registering the same user and device again updates that row
// instead of adding another, which would inflate the count.
QStringList conflictKey()
{
    return {QStringLiteral("company_user_id"), QStringLiteral("device_id")};
}

} // namespace

QCoro::Task<void> SupabaseDeviceSessionService::registerDevice(
    QString companyUserId, QString deviceId, QString platform)
{
    const std::shared_ptr<SupabaseClient> client = BackendClient::sharedClient();
    if (!client) {
        co_return;
    }
    auto task = client->table(kTable).upsert(sessionRow(companyUserId, deviceId, platform), conflictKey());
    const BackendStatus status = co_await task;
    if (!status.ok()) {
        qCInfo(lcDeviceSessions).noquote() << "[DeviceSession] Register failed:" << status.error().toString();
    }
}

// 0 can mean no other device, no client or a failed request, so it does not prove that this is the
// only device.
QCoro::Task<int> SupabaseDeviceSessionService::countOtherDevices(QString companyUserId, QString deviceId)
{
    const std::shared_ptr<SupabaseClient> client = BackendClient::sharedClient();
    if (!client) {
        co_return 0;
    }
    TableQuery query = client->table(kTable);
    // Only the id is fetched, since the rows are merely counted; neq leaves out the calling
    // device.
    query.select(QStringLiteral("id"))
        .eq(QStringLiteral("company_user_id"), companyUserId)
        .neq(QStringLiteral("device_id"), deviceId);
    auto task = query.fetch();
    const BackendResult<QJsonArray> rows = co_await task;
    if (!rows.ok()) {
        qCInfo(lcDeviceSessions).noquote() << "[DeviceSession] Count failed:" << rows.error().toString();
        co_return 0;
    }
    co_return static_cast<int>(rows.value().size());
}

QCoro::Task<void> SupabaseDeviceSessionService::remove(QString companyUserId, QString deviceId)
{
    const std::shared_ptr<SupabaseClient> client = BackendClient::sharedClient();
    if (!client) {
        co_return;
    }
    TableQuery query = client->table(kTable);
    // Both filters are needed: without the device condition the removal would hit every device of
    // the user.
    query.eq(QStringLiteral("company_user_id"), companyUserId).eq(QStringLiteral("device_id"), deviceId);
    auto task = query.remove();
    const BackendStatus status = co_await task;
    if (!status.ok()) {
        qCInfo(lcDeviceSessions).noquote() << "[DeviceSession] Remove failed:" << status.error().toString();
    }
}
