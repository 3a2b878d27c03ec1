#include "model/LocalRow.h"

#include <cmath>
#include <limits>

#include "model/EnumLists.h"
#include "model/TimeText.h"

namespace {

bool isIntegerType(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isRealType(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

} // namespace

LocalRow::LocalRow(const QVariantMap& row)
    : m_row(row)
{ }

const QVariant* LocalRow::present(const QString& key) const
{
    const auto it = m_row.constFind(key);
    return it == m_row.constEnd() || it->isNull() ? nullptr : &*it;
}

bool LocalRow::isNull(const QString& key) const
{
    return present(key) == nullptr;
}

void LocalRow::fail(const QString& key, const QString& reason) const
{
    throw RowError(key, reason);
}

QString LocalRow::text(const QString& key) const
{
    const QVariant* found = present(key);
    if (!found)
        fail(key, QStringLiteral("missing"));
    const QVariant& value = *found;
    if (value.metaType().id() != QMetaType::QString)
        fail(key, QStringLiteral("not a text"));
    return value.toString();
}

std::optional<QString> LocalRow::optText(const QString& key) const
{
    if (isNull(key))
        return std::nullopt;
    return text(key);
}

long long LocalRow::integer(const QString& key) const
{
    const QVariant* found = present(key);
    if (!found)
        fail(key, QStringLiteral("missing"));
    const QVariant& value = *found;
    if (isIntegerType(value))
        return value.toLongLong();
    // A decoded template may hold whole numbers as reals.
    if (isRealType(value)) {
        const double real = value.toDouble();
        if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < 9.0e15)
            return static_cast<long long>(real);
    }
    fail(key, QStringLiteral("not an integer"));
}

long long LocalRow::integerOr(const QString& key, long long fallback) const
{
    return isNull(key) ? fallback : integer(key);
}

std::optional<long long> LocalRow::optInteger(const QString& key) const
{
    if (isNull(key))
        return std::nullopt;
    return integer(key);
}

int LocalRow::count(const QString& key) const
{
    const long long value = integer(key);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        fail(key, QStringLiteral("out of range"));
    return static_cast<int>(value);
}

int LocalRow::countOr(const QString& key, int fallback) const
{
    return isNull(key) ? fallback : count(key);
}

std::optional<double> LocalRow::optReal(const QString& key) const
{
    const QVariant* found = present(key);
    if (!found)
        return std::nullopt;
    const QVariant& value = *found;
    if (!isIntegerType(value) && !isRealType(value))
        fail(key, QStringLiteral("not a number"));
    return value.toDouble();
}

bool LocalRow::flag(const QString& key) const
{
    return integer(key) == 1;
}

bool LocalRow::flagOr(const QString& key, bool fallback) const
{
    return isNull(key) ? fallback : flag(key);
}

QDateTime LocalRow::time(const QString& key) const
{
    const std::optional<QDateTime> parsed = parseTime(text(key));
    if (!parsed)
        fail(key, QStringLiteral("not an ISO-8601 time"));
    return *parsed;
}

std::optional<QDateTime> LocalRow::optTime(const QString& key) const
{
    if (isNull(key))
        return std::nullopt;
    return time(key);
}

QStringList LocalRow::photoList(const QString& key, QChar separator) const
{
    const std::optional<QString> joined = optText(key);
    if (!joined || joined->isEmpty())
        return {};
    return joined->split(separator);
}

QList<long long> LocalRow::indexList(const QString& key) const
{
    QList<long long> indexes;
    const std::optional<QString> joined = optText(key);
    if (!joined || joined->isEmpty())
        return indexes;
    for (const QString& piece : joined->split(QLatin1Char(','))) {
        const std::optional<int> index = tryParseIndex(piece);
        if (!index)
            fail(key, QStringLiteral("list piece \"%1\" is not an integer").arg(piece));
        indexes.append(*index);
    }
    return indexes;
}
