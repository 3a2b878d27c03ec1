#include "model/TemplateData.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "model/PhotoReferences.h"
#include "model/RowError.h"

namespace {

const QString kData = QStringLiteral("data");

QVariantMap checkedRow(const QString& data, const QStringList& columns)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw RowError(kData, QStringLiteral("not JSON: ") + parseError.errorString());
    if (!document.isObject())
        throw RowError(kData, QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!columns.contains(it.key()))
            throw RowError(it.key(), QStringLiteral("not a column of the record"));
    }
    return object.toVariantMap();
}

QString jsonText(const QVariantMap& row)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact));
}

// A shared template's photo list stays joined with "|", as every cloud list is: other devices read it so.
QString cloudTemplateText(QVariantMap row, const QStringList& photoUrls)
{
    row.insert(QStringLiteral("photoUrls"), photoUrls.join(photoListSeparator));
    return jsonText(row);
}

} // namespace

Pole poleFromTemplateData(const QString& data)
{
    return Pole::fromMap(checkedRow(data, Pole::localColumns()));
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

QString poleTemplateDataForCloud(const QString& data)
{
    Pole pole = poleFromTemplateData(data);
    pole.headFixturePhotoUrl = sanitizePhotoReference(pole.headFixturePhotoUrl);
    pole.polePhotoUrl = sanitizePhotoReference(pole.polePhotoUrl);
    pole.lampPhotoUrl = sanitizePhotoReference(pole.lampPhotoUrl);
    pole.photoUrls = sanitizePhotoReferences(pole.photoUrls);
    return cloudTemplateText(pole.toMap(), pole.photoUrls);
}

QString fixtureTemplateDataForCloud(const QString& data)
{
    Fixture fixture = fixtureFromTemplateData(data);
    fixture.fixturePhotoUrl = sanitizePhotoReference(fixture.fixturePhotoUrl);
    fixture.lampPhotoUrl = sanitizePhotoReference(fixture.lampPhotoUrl);
    fixture.photoUrls = sanitizePhotoReferences(fixture.photoUrls);
    return cloudTemplateText(fixture.toMap(), fixture.photoUrls);
}
