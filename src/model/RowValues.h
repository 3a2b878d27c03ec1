/*
 * Turns typed record fields into the values of a local row (QVariant) or a cloud row (QJsonValue).
 * The overloads for optionals write an empty one as that row's null, so a conversion can pass its
 * field on without testing it. Times go through formatTime and enumerations through enumIndex, so
 * both kinds of row hold the same text and number for them.
 */
#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

#include "model/EnumTable.h"
#include "model/TimeText.h"

// Value writers shared by the record conversions. Local rows: NULL is an invalid QVariant, booleans
// are 1 or 0. Cloud rows: null is the JSON null, booleans are JSON booleans.

inline QVariant localFlag(bool value)
{
    // The conditional yields an int; returning the bool itself would make a QVariant of type bool.
    return value ? 1 : 0;
}

inline QVariant localTime(const QDateTime& time)
{
    return formatTime(time);
}

inline QVariant localTime(const std::optional<QDateTime>& time)
{
    return time ? QVariant(formatTime(*time)) : QVariant();
}

template <class T> QVariant localValue(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

template <class E> QVariant localIndex(const std::optional<E>& value)
{
    return value ? QVariant(enumIndex(*value)) : QVariant();
}

inline QJsonValue cloudTime(const QDateTime& time)
{
    return formatTime(time);
}

inline QJsonValue cloudTime(const std::optional<QDateTime>& time)
{
    return time ? QJsonValue(formatTime(*time)) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue cloudValue(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue cloudValue(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue cloudValue(const std::optional<long long>& value)
{
    // The cast names the qint64 constructor: by way of double, whole numbers past 2^53 could lose
    // digits.
    return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

template <class E> QJsonValue cloudIndex(const std::optional<E>& value)
{
    return value ? QJsonValue(enumIndex(*value)) : QJsonValue(QJsonValue::Null);
}
