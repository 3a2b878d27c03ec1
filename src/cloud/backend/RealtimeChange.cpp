/*
 * Translates between the realtime service's JSON and the change and filter types: payloads are
 * read into changes, filters are written for the join, and incoming changes are tested against
 * them.
 */
#include "cloud/backend/RealtimeChange.h"

#include <QUrl>

// An unknown type gives none, so the caller can drop the message; other missing fields stay empty.
std::optional<RealtimeChange> RealtimeChange::fromPayload(const QJsonObject& data)
{
    RealtimeChange change;
    const QString type = data.value(QLatin1String("type")).toString();
    if (type == QLatin1String("INSERT"))
        change.type = Type::Insert;
    else if (type == QLatin1String("UPDATE"))
        change.type = Type::Update;
    else if (type == QLatin1String("DELETE"))
        change.type = Type::Delete;
    else
        return std::nullopt;
    change.schema = data.value(QLatin1String("schema")).toString();
    change.table = data.value(QLatin1String("table")).toString();
    change.commitTimestamp = data.value(QLatin1String("commit_timestamp")).toString();
    change.record = data.value(QLatin1String("record")).toObject();
    change.oldRecord = data.value(QLatin1String("old_record")).toObject();
    return change;
}

QString PostgresChangesFilter::equals(const QString& column, const QString& value)
{
    // The value "a,b&c" for column "id" gives "id=eq.a%2Cb%26c".
    return column + QStringLiteral("=eq.") + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QJsonObject PostgresChangesFilter::toJson() const
{
    QJsonObject json{{QStringLiteral("event"), event}, {QStringLiteral("schema"), schema},
        {QStringLiteral("table"), table}};
    if (!filter.isEmpty())
        json.insert(QStringLiteral("filter"), filter);
    return json;
}

bool PostgresChangesFilter::matches(const RealtimeChange& change) const
{
    // Schema, table and event are compared, but not the row filter: two listeners that differ in
    // their filter alone both match here.
    if (change.schema != schema || change.table != table)
        return false;
    if (event == QLatin1String("*"))
        return true;
    // Indexed by the enum's value, so the order must stay that of RealtimeChange::Type.
    static const char* names[] = {"INSERT", "UPDATE", "DELETE"};
    return event == QLatin1String(names[static_cast<int>(change.type)]);
}
