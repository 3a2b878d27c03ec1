#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

#include "model/RowEnum.h"

// Reader of a cloud row (a decoded JSON object with snake_case keys). A missing key and null are the
// same. Strict about types and times: a required text that is absent, a value of the wrong kind, an
// index outside its enumeration or a time that does not parse throws RowError. Lenient only where the
// records say so: flags read with `flag`, enumeration lists and photo references (cleaned), and numbers
// outside what their field can hold, which read as not given. A text, photo reference or photo list
// over the bounds of CloudRowLimits throws too: such a row is refused, not stored.
class CloudRow
{
public:
    explicit CloudRow(const QJsonObject& row);

    bool isNull(const QString& key) const;

    QString text(const QString& key) const;
    std::optional<QString> optText(const QString& key) const;

    long long integerOr(const QString& key, long long fallback) const;
    std::optional<long long> optInteger(const QString& key) const;
    // A whole-number field of a record (a count); a value outside int fails instead of wrapping.
    int countOr(const QString& key, int fallback) const;
    std::optional<double> optReal(const QString& key) const;

    // A JSON boolean as it is; the number that means the other way than the fallback (1 for true, 0 for
    // false) as that; anything else, absent included, as the fallback.
    bool flag(const QString& key, bool fallback = false) const;
    // A JSON boolean or absent (which gives the fallback); any other value fails the read.
    bool strictFlagOr(const QString& key, bool fallback) const;

    QDateTime time(const QString& key) const;
    std::optional<QDateTime> optTime(const QString& key) const;

    template <class E> E enumOr(const QString& key, E fallback) const
    {
        const std::optional<long long> index = optInteger(key);
        return index ? enumAt<E>(*index, key) : fallback;
    }
    template <class E> std::optional<E> optEnum(const QString& key) const
    {
        const std::optional<long long> index = optInteger(key);
        if (!index)
            return std::nullopt;
        return enumAt<E>(*index, key);
    }

    // One photo reference, cleaned; a local path from another device reads as none.
    std::optional<QString> photo(const QString& key) const;
    // A "|"-joined photo list, cleaned.
    QStringList photoList(const QString& key) const;

private:
    [[noreturn]] void fail(const QString& key, const QString& reason) const;
    // A text without the length bounds of its column.
    QString rawText(const QString& key) const;
    void failOver(const QString& key, qsizetype size, int limit) const;
    QJsonValue value(const QString& key) const { return m_row.value(key); }

    QJsonObject m_row;
};
