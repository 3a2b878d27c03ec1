#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "model/RowEnum.h"

// Strict reader of a local row (camelCase keys, as the SQLite binding or a decoded template gives it).
// A missing key and a NULL value are the same. Anything that breaks a rule throws RowError: a required
// value that is NULL, a value of the wrong kind, an index outside its enumeration, a list piece that is
// no integer, a time that does not parse.
class LocalRow
{
public:
    explicit LocalRow(const QVariantMap& row);

    bool isNull(const QString& key) const;

    QString text(const QString& key) const;
    std::optional<QString> optText(const QString& key) const;

    long long integer(const QString& key) const;
    long long integerOr(const QString& key, long long fallback) const;
    std::optional<long long> optInteger(const QString& key) const;
    // A whole-number field of a record (a count); a value outside int fails instead of wrapping.
    int count(const QString& key) const;
    int countOr(const QString& key, int fallback) const;
    std::optional<double> optReal(const QString& key) const;

    // An integer column; true exactly for 1.
    bool flag(const QString& key) const;
    bool flagOr(const QString& key, bool fallback) const;

    QDateTime time(const QString& key) const;
    std::optional<QDateTime> optTime(const QString& key) const;

    template <class E> E enumValue(const QString& key) const { return enumAt<E>(integer(key), key); }
    template <class E> E enumOr(const QString& key, E fallback) const
    {
        return isNull(key) ? fallback : enumValue<E>(key);
    }
    template <class E> std::optional<E> optEnum(const QString& key) const
    {
        if (isNull(key))
            return std::nullopt;
        return enumValue<E>(key);
    }

    // Comma-joined indexes; NULL or empty text gives the empty list.
    template <class E> QList<E> enumList(const QString& key) const
    {
        QList<E> values;
        for (long long index : indexList(key))
            values.append(enumAt<E>(index, key));
        return values;
    }

    // Split on the separator, pieces unchanged; NULL or empty text gives the empty list.
    QStringList photoList(const QString& key, QChar separator) const;

private:
    // One lookup for both the NULL test and the value: rows are read by the thousand.
    const QVariant* present(const QString& key) const;
    QList<long long> indexList(const QString& key) const;
    [[noreturn]] void fail(const QString& key, const QString& reason) const;

    QVariantMap m_row;
};
