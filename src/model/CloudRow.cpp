/*
 * Reads typed values out of one JSON object and throws RowError, carrying the key and a reason,
 * when a value breaks the rules of its reader. The optional readers test for absence first and
 * then apply the strict checks, so a missing value and a wrong one take different paths. Texts and
 * photo references go through rawText for their kind and failOver for their size before they are
 * parsed or cleaned. The object is fixed at construction and the readers are const, so they can be
 * called in any order.
 */
#include "model/CloudRow.h"

#include <cmath>
#include <limits>

#include "model/CloudRowLimits.h"
#include "model/PhotoReferences.h"
#include "model/TimeText.h"

CloudRow::CloudRow(const QJsonObject& row)
    : m_row(row)
{ }

bool CloudRow::isNull(const QString& key) const
{
    // QJsonObject gives Undefined for a missing key, so both states are tested to treat it like an
    // explicit null.
    const QJsonValue v = value(key);
    return v.isUndefined() || v.isNull();
}

void CloudRow::fail(const QString& key, const QString& reason) const
{
    throw RowError(key, reason);
}

QString CloudRow::rawText(const QString& key) const
{
    const QJsonValue v = value(key);
    if (v.isUndefined() || v.isNull())
        fail(key, QStringLiteral("missing"));
    if (!v.isString())
        fail(key, QStringLiteral("not a text"));
    return v.toString();
}

// The limit itself still passes: with 200, a size of 200 is accepted and 201 throws. Text sizes
// are UTF-16 units, so a character outside the basic plane counts as two.
void CloudRow::failOver(const QString& key, qsizetype size, int limit) const
{
    if (size > limit)
        fail(key, QStringLiteral("longer than %1").arg(limit));
}

QString CloudRow::text(const QString& key) const
{
    QString read = rawText(key);
    failOver(key, read.size(), CloudRowLimits::textLimitOf(key));
    return read;
}

std::optional<QString> CloudRow::optText(const QString& key) const
{
    if (isNull(key))
        return std::nullopt;
    return text(key);
}

std::optional<long long> CloudRow::optInteger(const QString& key) const
{
    if (isNull(key))
        return std::nullopt;
    const QJsonValue v = value(key);
    // An integer of the wire keeps all 64 bits, and a whole real within range is taken as it is: a
    // test of the real alone refused large counts that this program writes itself.
    const qint64 integer = v.toInteger(0);
    // toInteger returns its argument when the value is no whole number in range, so two different
    // defaults reveal that: 2.5 gives 0 and then 1, while a stored 0 gives 0 both times.
    if (!v.isDouble() || integer != v.toInteger(1))
        fail(key, QStringLiteral("not an integer"));
    return integer;
}

long long CloudRow::integerOr(const QString& key, long long fallback) const
{
    return optInteger(key).value_or(fallback);
}

int CloudRow::countOr(const QString& key, int fallback) const
{
    const long long value = integerOr(key, fallback);
    // Tested before the column's range, so the cast below cannot wrap: a "quantity" of 3000000000
    // throws, while 2000000 fits an int but exceeds the column's 1000000 and gives the fallback.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        fail(key, QStringLiteral("out of range"));
    // A count its field cannot hold (-1 fixtures) reads as not given rather than being shown.
    const std::optional<CloudRowLimits::NumberRange> range = CloudRowLimits::numberRangeOf(key);
    if (range && !range->holds(double(value)))
        return fallback;
    return static_cast<int>(value);
}

std::optional<double> CloudRow::optReal(const QString& key) const
{
    if (isNull(key))
        return std::nullopt;
    const QJsonValue v = value(key);
    if (!v.isDouble())
        fail(key, QStringLiteral("not a number"));
    const double real = v.toDouble();
    // A wattage of 1e308 is no wattage: it reads as not given.
    const std::optional<CloudRowLimits::NumberRange> range = CloudRowLimits::numberRangeOf(key);
    // For a column without a range, the finiteness test is the one bound that applies.
    if (!std::isfinite(real) || (range && !range->holds(real)))
        return std::nullopt;
    return real;
}

bool CloudRow::flag(const QString& key, bool fallback) const
{
    const QJsonValue v = value(key);
    if (v.isBool())
        return v.toBool();
    // With fallback true, 0 gives false, while 1, 2 or a text gives true.
    if (v.isDouble() && v.toDouble() == (fallback ? 0.0 : 1.0))
        return !fallback;
    return fallback;
}

bool CloudRow::strictFlagOr(const QString& key, bool fallback) const
{
    if (isNull(key))
        return fallback;
    const QJsonValue v = value(key);
    // Unlike flag, this refuses the numbers 0 and 1 too.
    if (!v.isBool())
        fail(key, QStringLiteral("not a boolean"));
    return v.toBool();
}

QDateTime CloudRow::time(const QString& key) const
{
    const std::optional<QDateTime> parsed = parseTime(text(key));
    if (!parsed)
        fail(key, QStringLiteral("not an ISO-8601 time"));
    return *parsed;
}

std::optional<QDateTime> CloudRow::optTime(const QString& key) const
{
    if (isNull(key))
        return std::nullopt;
    return time(key);
}

std::optional<QString> CloudRow::photo(const QString& key) const
{
    if (isNull(key))
        return std::nullopt;
    // Not text(), whose limit of 200 or 10000 depends on the key; references have their own limit
    // of 1024.
    const QString reference = rawText(key);
    failOver(key, reference.size(), CloudRowLimits::maxPhotoReferenceChars);
    return sanitizePhotoReference(reference);
}

QStringList CloudRow::photoList(const QString& key) const
{
    if (isNull(key))
        return {};
    const QString list = rawText(key);
    // Bounds the whole text before it is scanned and split: 50 * 1025 = 51250, enough for 50 full
    // references and their 49 separators.
    failOver(key, list.size(), CloudRowLimits::maxPhotos * (CloudRowLimits::maxPhotoReferenceChars + 1));
    failOver(key, list.count(photoListSeparator) + 1, CloudRowLimits::maxPhotos);
    // The total alone would let one oversized entry through, so each is measured as well.
    for (const QStringView entry : QStringView(list).split(photoListSeparator))
        failOver(key, entry.size(), CloudRowLimits::maxPhotoReferenceChars);
    return parseCloudPhotoList(list);
}
