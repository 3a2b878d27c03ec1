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

    QJsonObject toJson() const;
    bool matches(const RealtimeChange& change) const;
};
