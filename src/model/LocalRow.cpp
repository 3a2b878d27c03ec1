/*
 * Turns one stored row into typed values, or throws RowError naming the column. Every reader goes
 * through find, which hides whether the row is a map or a pair of column and value lists and
 * reports missing and NULL alike. The required readers then fail on an absent value, while the
 * optional and fallback ones return nothing or the fallback. A value that is present but of the
 * wrong kind fails in both groups.
 */
#include "model/LocalRow.h"

#include <cmath>
#include <limits>

#include "model/EnumLists.h"
#include "model/PhotoReferences.h"
#include "model/TimeText.h"

namespace {

// Bool is not listed, so a boolean in a map becomes Kind::other and even flag rejects it.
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

// Only pointers are kept, and a set m_columns is what marks the row as positional for find.
LocalRow::LocalRow(const QStringList& columns, const QList<LocalValue>& values)
    : m_columns(&columns)
    , m_values(&values)
{
    Q_ASSERT(columns.size() == values.size());
}

// Even this const lookup moves m_next in a positional row. The returned text pointer refers to the
// row's own storage, so it is valid only while that row stays unchanged.
LocalRow::Found LocalRow::find(const QString& key) const
{
    using Kind = LocalValue::Kind;
    if (m_columns) {
        const QStringList& columns = *m_columns;
        const auto isAt = [&](qsizetype i) {
            // The cursor equals the list size after the last column was read, so the bound is
            // checked before at().
            if (i < 0 || i >= columns.size())
                return false;
            const QString& column = columns.at(i);
            // Equal literals share their storage, so the usual match needs no character comparison.
            return column.size() == key.size() && (column.constData() == key.constData() || column == key);
        };
        // With columns id, areaId, poleId, reading id sets m_next to 1. Asking for poleId next
        // misses at 1, finds 2 by search and leaves 3. An unknown key leaves the cursor where it
        // was.
        const qsizetype at = isAt(m_next) ? m_next : columns.indexOf(key);
        if (at < 0)
            return {};
        m_next = at + 1;
        const LocalValue& value = m_values->at(at);
        // The text pointer is set for every kind, so kind must be tested before the text is used.
        return {value.kind, value.integer,
            value.kind == Kind::integer ? static_cast<double>(value.integer) : value.real, &value.text};
    }
    const auto it = m_row.constFind(key);
    if (it == m_row.constEnd() || it->isNull())
        return {};
    const QVariant& value = *it;
    if (isIntegerType(value))
        return {Kind::integer, value.toLongLong(), value.toDouble()};
    if (isRealType(value))
        return {Kind::real, 0, value.toDouble()};
    if (value.metaType().id() == QMetaType::QString)
        return {Kind::text, 0, 0, static_cast<const QString*>(value.constData())};
    // Present but unreadable: not NULL, so it does not yield a fallback, and each typed reader
    // rejects it.
    return {Kind::other};
}

bool LocalRow::isNull(const QString& key) const
{
    return !find(key);
}

void LocalRow::fail(const QString& key, const QString& reason) const
{
    throw RowError(key, reason);
}

QString LocalRow::text(const QString& key) const
{
    const Found found = find(key);
    if (!found)
        fail(key, QStringLiteral("missing"));
    return textOf(key, found);
}

// The kind test comes first because a map value that is no text has a null text pointer.
QString LocalRow::textOf(const QString& key, const Found& value) const
{
    if (value.kind != LocalValue::Kind::text)
        fail(key, QStringLiteral("not a text"));
    return *value.text;
}

std::optional<QString> LocalRow::optText(const QString& key) const
{
    const Found found = find(key);
    if (!found)
        return std::nullopt;
    return textOf(key, found);
}

long long LocalRow::integer(const QString& key) const
{
    const Found found = find(key);
    if (!found)
        fail(key, QStringLiteral("missing"));
    return integerOf(key, found);
}

long long LocalRow::integerOf(const QString& key, const Found& value) const
{
    if (value.kind == LocalValue::Kind::integer)
        return value.integer;
    // A decoded template may hold whole numbers as reals.
    if (value.kind == LocalValue::Kind::real) {
        const double real = value.real;
        // 3.0 gives 3, while 2.5, infinity and NaN fail. Below 9.0e15 a double holds whole numbers
        // exactly and the cast fits a long long.
        if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < 9.0e15)
            return static_cast<long long>(real);
    }
    // No return follows because fail is declared noreturn.
    fail(key, QStringLiteral("not an integer"));
}

long long LocalRow::integerOr(const QString& key, long long fallback) const
{
    const Found found = find(key);
    // The fallback covers only a missing or NULL value; a text here still throws.
    return found ? integerOf(key, found) : fallback;
}

std::optional<long long> LocalRow::optInteger(const QString& key) const
{
    const Found found = find(key);
    if (!found)
        return std::nullopt;
    return integerOf(key, found);
}

int LocalRow::inIntRange(const QString& key, long long value) const
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        fail(key, QStringLiteral("out of range"));
    return static_cast<int>(value);
}

int LocalRow::count(const QString& key) const
{
    return inIntRange(key, integer(key));
}

// Both the stored value and the conversion are checked, but the fallback is already an int and is
// returned as it is.
int LocalRow::countOr(const QString& key, int fallback) const
{
    const Found found = find(key);
    return found ? inIntRange(key, integerOf(key, found)) : fallback;
}

std::optional<double> LocalRow::optReal(const QString& key) const
{
    const Found found = find(key);
    if (!found)
        return std::nullopt;
    if (found.kind != LocalValue::Kind::integer && found.kind != LocalValue::Kind::real)
        fail(key, QStringLiteral("not a number"));
    // find has set real for integers too, so a stored 32 comes back as 32.0.
    return found.real;
}

bool LocalRow::flag(const QString& key) const
{
    // Any other whole number, 0 or 2 alike, is false, and a missing value throws.
    return integer(key) == 1;
}

bool LocalRow::flagOr(const QString& key, bool fallback) const
{
    const Found found = find(key);
    return found ? integerOf(key, found) == 1 : fallback;
}

QDateTime LocalRow::time(const QString& key) const
{
    return timeOf(key, text(key));
}

QDateTime LocalRow::timeOf(const QString& key, const QString& written) const
{
    // An empty result means the text did not parse; it must be tested before being dereferenced.
    const std::optional<QDateTime> parsed = parseTime(written);
    if (!parsed)
        fail(key, QStringLiteral("not an ISO-8601 time"));
    return *parsed;
}

std::optional<QDateTime> LocalRow::optTime(const QString& key) const
{
    const Found found = find(key);
    if (!found)
        return std::nullopt;
    return timeOf(key, textOf(key, found));
}

QStringList LocalRow::photoList(const QString& key, QChar separator) const
{
    return decodeLocalPhotoList(optText(key).value_or(QString()), separator);
}

QList<long long> LocalRow::indexList(const QString& key) const
{
    QList<long long> indexes;
    const std::optional<QString> joined = optText(key);
    // An empty text would otherwise split into one empty piece instead of no pieces.
    if (!joined || joined->isEmpty())
        return indexes;
    for (const QString& piece : joined->split(QLatin1Char(','))) {
        // Order and duplicates are kept, so "2,0,2" gives three entries. Whether an index belongs
        // to the enumeration is left to enumList, which passes each one to enumAt.
        const std::optional<int> index = tryParseIndex(piece);
        if (!index)
            fail(key, QStringLiteral("list piece \"%1\" is not an integer").arg(piece));
        indexes.append(*index);
    }
    return indexes;
}
