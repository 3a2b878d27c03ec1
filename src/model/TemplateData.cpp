/*
 * Converts poles and fixtures to and from template text, a JSON object that holds the record's
 * local row. Reading checks the keys against the record's columns first and then hands the map to
 * fromMap, so an unknown key is refused before a value is looked at. A pole's floods travel as a
 * list beside its columns and are read by a second pass over the same text. The cloud variants
 * read the text, clean its photo references and write it again, so they refuse whatever the
 * readers refuse.
 */
#include "model/TemplateData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/PhotoReferences.h"
#include "model/RowError.h"

namespace {

const QString kData = QStringLiteral("data");
const QString kFloods = QStringLiteral("floods");

QJsonObject checkedObject(const QString& data, const QStringList& columns, const QStringList& lists)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw RowError(kData, QStringLiteral("not JSON: ") + parseError.errorString());
    if (!document.isObject())
        throw RowError(kData, QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // A list key passes here just when its value is an array. With another value, such as a
        // number, it falls through to the column check and is refused there unless a column has
        // that name.
        if (lists.contains(it.key()) && it.value().isArray())
            continue;
        if (!columns.contains(it.key()))
            throw RowError(it.key(), QStringLiteral("not a column of the record"));
    }
    return object;
}

QVariantMap checkedRow(const QString& data, const QStringList& columns, const QStringList& lists = {})
{
    QJsonObject object = checkedObject(data, columns, lists);
    // The lists have passed the check but are no columns, so they are taken out before fromMap
    // sees the row.
    for (const QString& list : lists)
        object.remove(list);
    return object.toVariantMap();
}

QVariantList floodRows(const QList<PoleFlood>& floods)
{
    QVariantList rows;
    for (const PoleFlood& flood : floods)
        rows.append(flood.toMap());
    return rows;
}

QString jsonText(const QVariantMap& row)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact));
}

// A shared template's photo list stays joined with "|", as every cloud list is: other devices read it so.
QString cloudTemplateText(QVariantMap row, const QStringList& photoUrls)
{
    // Replaces the value that toMap gave this key, so the joined text is what gets written.
    row.insert(QStringLiteral("photoUrls"), photoUrls.join(photoListSeparator));
    return jsonText(row);
}

} // namespace

Pole poleFromTemplateData(const QString& data)
{
    return Pole::fromMap(checkedRow(data, Pole::localColumns(), {kFloods}));
}

QList<PoleFlood> floodsOfTemplateData(const QString& data)
{
    QList<PoleFlood> floods;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw RowError(kData, QStringLiteral("not a JSON object"));
    // A missing key gives an undefined value, whose toArray() is empty: a template saved without
    // floods yields an empty list and no error.
    const QJsonArray rows = document.object().value(kFloods).toArray();
    for (const QJsonValue& row : rows) {
        if (!row.isObject())
            throw RowError(kFloods, QStringLiteral("a flood that is not a JSON object"));
        const QJsonObject flood = row.toObject();
        // One unknown key refuses the whole list, and the error carries that key's name.
        for (auto it = flood.constBegin(); it != flood.constEnd(); ++it) {
            if (!PoleFlood::localColumns().contains(it.key()))
                throw RowError(it.key(), QStringLiteral("not a column of a flood"));
        }
        floods.append(PoleFlood::fromMap(flood.toVariantMap()));
    }
    return floods;
}

Fixture fixtureFromTemplateData(const QString& data)
{
    return Fixture::fromMap(checkedRow(data, Fixture::localColumns()));
}

QString templateDataOf(const Pole& pole)
{
    return jsonText(pole.toMap());
}

QString templateDataOf(const Fixture& fixture)
{
    return jsonText(fixture.toMap());
}

QString templateDataOf(const Pole& pole, const QList<PoleFlood>& floods)
{
    QVariantMap row = pole.toMap();
    // Without floods the key is left out, so the text equals that of the overload that takes the
    // pole alone.
    if (!floods.isEmpty())
        row.insert(kFloods, floodRows(floods));
    return jsonText(row);
}

QString poleTemplateDataForCloud(const QString& data)
{
    Pole pole = poleFromTemplateData(data);
    pole.headFixturePhotoUrl = sanitizePhotoReference(pole.headFixturePhotoUrl);
    pole.polePhotoUrl = sanitizePhotoReference(pole.polePhotoUrl);
    pole.lampPhotoUrl = sanitizePhotoReference(pole.lampPhotoUrl);
    pole.photoUrls = sanitizePhotoReferences(pole.photoUrls);
    // Taken after the cleaning above; a map made earlier would still carry the uncleaned
    // references.
    QVariantMap row = pole.toMap();
    if (const QList<PoleFlood> floods = floodsOfTemplateData(data); !floods.isEmpty())
        row.insert(kFloods, floodRows(floods));
    return cloudTemplateText(row, pole.photoUrls);
}

QString fixtureTemplateDataForCloud(const QString& data)
{
    Fixture fixture = fixtureFromTemplateData(data);
    fixture.fixturePhotoUrl = sanitizePhotoReference(fixture.fixturePhotoUrl);
    fixture.lampPhotoUrl = sanitizePhotoReference(fixture.lampPhotoUrl);
    fixture.photoUrls = sanitizePhotoReferences(fixture.photoUrls);
    return cloudTemplateText(fixture.toMap(), fixture.photoUrls);
}
