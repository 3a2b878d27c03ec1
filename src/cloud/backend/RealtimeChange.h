#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// One database change as the realtime service delivers it.
struct RealtimeChange
{
    enum class Type { Insert, Update, Delete };

    Type type = Type::Insert;
    QString schema;
    QString table;
    QString commitTimestamp;
    QJsonObject record; // empty on a delete
    QJsonObject oldRecord; // the key columns only on a delete, empty on an insert

    static std::optional<RealtimeChange> fromPayload(const QJsonObject& data);
};

// What a channel listens to: one table of one schema, all or one kind of change, optionally filtered.
struct PostgresChangesFilter
{
    QString event = QStringLiteral("*"); // "*", "INSERT", "UPDATE" or "DELETE"
    QString schema = QStringLiteral("public");
    QString table;
    QString filter; // "column=eq.value"; empty for every row

    // "column=eq." and the value percent-encoded as a table request encodes it: an id read from the
    // cloud cannot add operators, columns or other rows to what the channel listens to.
    static QString equals(const QString& column, const QString& value);

    QJsonObject toJson() const;
    bool matches(const RealtimeChange& change) const;
};
