#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "model/RowEnum.h"

// One stored value of a row read by position, as a statement gives it. `text` is meaningful for a
// text only (it may keep an earlier row's text otherwise, so the storage is reused).
struct LocalValue
{
    enum class Kind : quint8 { null, integer, real, text, other };
    Kind kind = Kind::null;
    long long integer = 0;
    double real = 0;
    QString text;
};

// Strict reader of a local row (camelCase keys, as the SQLite binding or a decoded template gives it).
// A missing key and a NULL value are the same. Anything that breaks a rule throws RowError: a required
// value that is NULL, a value of the wrong kind, an index outside its enumeration, a list piece that is
// no integer, a time that does not parse.
class LocalRow
{
public:
    explicit LocalRow(const QVariantMap& row);
    // A row read by position, values[i] being the value of columns[i]; both must outlive the reader.
    // Readers ask for columns in about the order of the list, so the next column is tried first and
    // a whole row costs one name comparison per value instead of a map search.
    LocalRow(const QStringList& columns, const QList<LocalValue>& values);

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
        const Found found = find(key);
        return found ? enumAt<E>(integerOf(key, found), key) : fallback;
    }
    template <class E> std::optional<E> optEnum(const QString& key) const
    {
        const Found found = find(key);
        if (!found)
            return std::nullopt;
        return enumAt<E>(integerOf(key, found), key);
    }

    // Comma-joined indexes; NULL or empty text gives the empty list.
    template <class E> QList<E> enumList(const QString& key) const
    {
        QList<E> values;
        for (long long index : indexList(key))
            values.append(enumAt<E>(index, key));
        return values;
    }

    // decodeLocalPhotoList with the separator of the record's earlier rows; NULL gives the empty list.
    QStringList photoList(const QString& key, QChar legacySeparator) const;

private:
    // A value as the readers see it, whichever form the row has. `real` is also set for an integer.
    struct Found
    {
        LocalValue::Kind kind = LocalValue::Kind::null;
        long long integer = 0;
        double real = 0;
        const QString* text = nullptr;
        explicit operator bool() const { return kind != LocalValue::Kind::null; }
    };
    // NULL or missing gives a null value. Rows are read by the thousand, so each value is looked up
    // once and the NULL test and the read share the lookup.
    Found find(const QString& key) const;
    QString textOf(const QString& key, const Found& value) const;
    long long integerOf(const QString& key, const Found& value) const;
    int inIntRange(const QString& key, long long value) const;
    QDateTime timeOf(const QString& key, const QString& written) const;
    QList<long long> indexList(const QString& key) const;
    [[noreturn]] void fail(const QString& key, const QString& reason) const;

    QVariantMap m_row;
    const QStringList* m_columns = nullptr;
    const QList<LocalValue>* m_values = nullptr;
    mutable qsizetype m_next = 0;
};
