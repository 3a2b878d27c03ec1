#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "model/CloudRow.h"
#include "model/EnumLists.h"
#include "model/LocalRow.h"
#include "model/PhotoReferences.h"
#include "model/RowValues.h"
#include "model/TimeText.h"

// The vocabulary of a record's field table (RecordFields.cpp): one row a field, naming its local
// column, its cloud key, the member and the kind of conversion. Every reader, writer and the equality
// of a record walk the same rows, so a field is written down once and cannot go missing from one path.
namespace FieldTable {

// Kinds. Each converts one member type: fromLocal / toLocal for a local row, fromCloud / toCloud for a
// cloud row. "Required" locally means a missing value fails the read; the cloud always has a fallback.

struct Text
{
    void fromLocal(QString& out, const LocalRow& row, const QString& key) const { out = row.text(key); }
    QVariant toLocal(const QString& value) const { return value; }
    void fromCloud(QString& out, const CloudRow& row, const QString& key) const { out = row.text(key); }
    QJsonValue toCloud(const QString& value) const { return value; }
};

struct OptText
{
    void fromLocal(std::optional<QString>& out, const LocalRow& row, const QString& key) const
    {
        out = row.optText(key);
    }
    QVariant toLocal(const std::optional<QString>& value) const { return localValue(value); }
    void fromCloud(std::optional<QString>& out, const CloudRow& row, const QString& key) const
    {
        out = row.optText(key);
    }
    QJsonValue toCloud(const std::optional<QString>& value) const { return cloudValue(value); }
};

// A photo reference: kept as it is locally, cleaned on its way from and to the cloud.
struct Photo
{
    void fromLocal(std::optional<QString>& out, const LocalRow& row, const QString& key) const
    {
        out = row.optText(key);
    }
    QVariant toLocal(const std::optional<QString>& value) const { return localValue(value); }
    void fromCloud(std::optional<QString>& out, const CloudRow& row, const QString& key) const
    {
        out = row.photo(key);
    }
    QJsonValue toCloud(const std::optional<QString>& value) const
    {
        return cloudValue(sanitizePhotoReference(value));
    }
};

// A list of photo references. Locally the list may still be joined with the separator of the record's
// earlier versions; in the cloud it is cleaned and joined with "|".
struct Photos
{
    char legacySeparator = '|';

    void fromLocal(QStringList& out, const LocalRow& row, const QString& key) const
    {
        out = row.photoList(key, QLatin1Char(legacySeparator));
    }
    QVariant toLocal(const QStringList& value) const { return encodeLocalPhotoList(value); }
    void fromCloud(QStringList& out, const CloudRow& row, const QString& key) const
    {
        out = row.photoList(key);
    }
    QJsonValue toCloud(const QStringList& value) const
    {
        return sanitizePhotoReferences(value).join(photoListSeparator);
    }
};

struct Real
{
    void fromLocal(std::optional<double>& out, const LocalRow& row, const QString& key) const
    {
        out = row.optReal(key);
    }
    QVariant toLocal(const std::optional<double>& value) const { return localValue(value); }
    void fromCloud(std::optional<double>& out, const CloudRow& row, const QString& key) const
    {
        out = row.optReal(key);
    }
    QJsonValue toCloud(const std::optional<double>& value) const { return cloudValue(value); }
};

struct Integer
{
    void fromLocal(std::optional<qint64>& out, const LocalRow& row, const QString& key) const
    {
        out = row.optInteger(key);
    }
    QVariant toLocal(const std::optional<qint64>& value) const { return localValue(value); }
    void fromCloud(std::optional<qint64>& out, const CloudRow& row, const QString& key) const
    {
        out = row.optInteger(key);
    }
    QJsonValue toCloud(const std::optional<qint64>& value) const { return cloudValue(value); }
};

// A whole number of things; without a local fallback the local column is required.
struct Count
{
    std::optional<int> local;
    int cloud = 0;

    void fromLocal(int& out, const LocalRow& row, const QString& key) const
    {
        out = local ? row.countOr(key, *local) : row.count(key);
    }
    QVariant toLocal(int value) const { return value; }
    void fromCloud(int& out, const CloudRow& row, const QString& key) const { out = row.countOr(key, cloud); }
    QJsonValue toCloud(int value) const { return value; }
};

// 1 or 0 locally, a JSON boolean in the cloud. A required local flag reads false from the cloud when
// it is not given.
struct Flag
{
    std::optional<bool> local;

    void fromLocal(bool& out, const LocalRow& row, const QString& key) const
    {
        out = local ? row.flagOr(key, *local) : row.flag(key);
    }
    QVariant toLocal(bool value) const { return localFlag(value); }
    void fromCloud(bool& out, const CloudRow& row, const QString& key) const
    {
        out = row.flag(key, local.value_or(false));
    }
    QJsonValue toCloud(bool value) const { return value; }
};

// An enumeration stored as its index; without a local fallback the local column is required.
template <class E> struct Enum
{
    std::optional<E> local;
    E cloud;

    void fromLocal(E& out, const LocalRow& row, const QString& key) const
    {
        out = local ? row.enumOr(key, *local) : row.enumValue<E>(key);
    }
    QVariant toLocal(E value) const { return enumIndex(value); }
    void fromCloud(E& out, const CloudRow& row, const QString& key) const { out = row.enumOr(key, cloud); }
    QJsonValue toCloud(E value) const { return enumIndex(value); }
};

struct OptEnum
{
    template <class E> void fromLocal(std::optional<E>& out, const LocalRow& row, const QString& key) const
    {
        out = row.optEnum<E>(key);
    }
    template <class E> QVariant toLocal(const std::optional<E>& value) const { return localIndex(value); }
    template <class E> void fromCloud(std::optional<E>& out, const CloudRow& row, const QString& key) const
    {
        out = row.optEnum<E>(key);
    }
    template <class E> QJsonValue toCloud(const std::optional<E>& value) const { return cloudIndex(value); }
};

// Indexes joined with ","; read strictly from a local row, by the given lenient parser from the cloud.
template <class E> struct EnumList
{
    QList<E> (*parseCloud)(const std::optional<QString>&);

    void fromLocal(QList<E>& out, const LocalRow& row, const QString& key) const
    {
        out = row.enumList<E>(key);
    }
    QVariant toLocal(const QList<E>& value) const { return joinIndexes(value); }
    void fromCloud(QList<E>& out, const CloudRow& row, const QString& key) const
    {
        out = parseCloud(row.optText(key));
    }
    QJsonValue toCloud(const QList<E>& value) const { return joinIndexes(value); }
};

struct Time
{
    // Written to the cloud in UTC rather than in the time's own zone.
    bool utcInCloud = false;

    void fromLocal(QDateTime& out, const LocalRow& row, const QString& key) const { out = row.time(key); }
    QVariant toLocal(const QDateTime& value) const { return localTime(value); }
    void fromCloud(QDateTime& out, const CloudRow& row, const QString& key) const { out = row.time(key); }
    QJsonValue toCloud(const QDateTime& value) const { return cloudTime(utcInCloud ? value.toUTC() : value); }
};

struct OptTime
{
    void fromLocal(std::optional<QDateTime>& out, const LocalRow& row, const QString& key) const
    {
        out = row.optTime(key);
    }
    QVariant toLocal(const std::optional<QDateTime>& value) const { return localTime(value); }
    void fromCloud(std::optional<QDateTime>& out, const CloudRow& row, const QString& key) const
    {
        out = row.optTime(key);
    }
    QJsonValue toCloud(const std::optional<QDateTime>& value) const { return cloudTime(value); }
};

inline constexpr Text text{};
inline constexpr OptText optText{};
inline constexpr Photo photo{};
inline constexpr Photos photos{};
inline constexpr Real real{};
inline constexpr Integer integer{};
inline constexpr OptEnum optEnum{};
inline constexpr Time dateTime{};
inline constexpr OptTime optDateTime{};

constexpr Count countRequired(int cloudFallback)
{
    return Count{std::nullopt, cloudFallback};
}
constexpr Count countOr(int fallback)
{
    return Count{fallback, fallback};
}
inline constexpr Flag flagRequired{};
constexpr Flag flagOr(bool fallback)
{
    return Flag{fallback};
}
template <class E> constexpr Enum<E> enumRequired(E cloudFallback)
{
    return Enum<E>{std::nullopt, cloudFallback};
}
template <class E> constexpr Enum<E> enumOr(E fallback)
{
    return Enum<E>{fallback, fallback};
}
template <class E> constexpr Enum<E> enumOr(E localFallback, E cloudFallback)
{
    return Enum<E>{localFallback, cloudFallback};
}
template <class E> constexpr EnumList<E> enumList(QList<E> (*parseCloud)(const std::optional<QString>&))
{
    return EnumList<E>{parseCloud};
}

// Who writes a field into the cloud row: the table, or the caller (an audit's owner fields).
enum class CloudWrite { fromRecord, byCaller };

template <class Record, class T, class Kind> struct Column
{
    std::string_view local;
    std::string_view cloud;
    T Record::*member;
    Kind kind;
    CloudWrite cloudWrite = CloudWrite::fromRecord;
};

template <class Record, class T, class Kind>
constexpr Column<Record, T, Kind> column(std::string_view local, std::string_view cloud, T Record::*member,
    Kind kind, CloudWrite cloudWrite = CloudWrite::fromRecord)
{
    return Column<Record, T, Kind>{local, cloud, member, kind, cloudWrite};
}

// Calls f(column, position) for each column of the table, in table order.
template <class Table, class F> void forEachColumn(const Table& table, F&& f)
{
    std::size_t at = 0;
    std::apply([&](const auto&... columns) { (f(columns, at++), ...); }, table);
}

template <class Table> QStringList localNames(const Table& table)
{
    QStringList names;
    forEachColumn(table, [&](const auto& column, std::size_t) {
        names.append(QString::fromLatin1(column.local.data(), qsizetype(column.local.size())));
    });
    return names;
}

template <class Table> QStringList cloudNames(const Table& table)
{
    QStringList names;
    forEachColumn(table, [&](const auto& column, std::size_t) {
        names.append(QString::fromLatin1(column.cloud.data(), qsizetype(column.cloud.size())));
    });
    return names;
}

// Times are equal when the instant and the kind of zone agree; everything else by its own ==.
template <class T> bool sameValue(const T& a, const T& b)
{
    return a == b;
}
inline bool sameValue(const QDateTime& a, const QDateTime& b)
{
    return sameTime(a, b);
}
inline bool sameValue(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    return sameTime(a, b);
}

// Checks of a table, made while building: every member has exactly one row and names are not reused.

// Converts to whatever member it initializes, so that counting how many of it brace-initialize a record
// counts the record's data members (portable: aggregate initialization only).
struct AnyMember
{
    template <class T> operator T() const;
};

template <class Record, std::size_t... I> constexpr bool initializesWith(std::index_sequence<I...>)
{
    return requires
    {
        Record{(void(I), AnyMember{})...};
    };
}

template <class Record, std::size_t N> constexpr bool hasMemberCount()
{
    return initializesWith<Record>(std::make_index_sequence<N>{})
        && !initializesWith<Record>(std::make_index_sequence<N + 1>{});
}

template <class A, class B> constexpr bool sameMember(const A& a, const B& b)
{
    if constexpr (std::is_same_v<decltype(a.member), decltype(b.member)>)
        return a.member == b.member;
    else
        return false;
}

template <class Table> constexpr bool eachMemberOnce(const Table& table)
{
    return std::apply(
        [&](const auto&... columns) {
            const auto uses = [&](const auto& one) {
                return std::apply(
                    [&](const auto&... others) { return (int(sameMember(one, others)) + ...); }, table);
            };
            return ((uses(columns) == 1) && ...);
        },
        table);
}

template <class Table> constexpr bool namesUnique(const Table& table)
{
    return std::apply(
        [&](const auto&... columns) {
            const auto uses = [&](const auto& one) {
                return std::apply(
                    [&](const auto&... others) {
                        return (int(one.local == others.local) + ...)
                            + (int(one.cloud == others.cloud) + ...);
                    },
                    table);
            };
            return ((uses(columns) == 2) && ...);
        },
        table);
}

} // namespace FieldTable
