#include "core/records/LastOpenedAudit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// QJsonObject sorts its keys, so the object is written by hand; each string goes through the JSON
// writer on its own to get its escaping right.
QByteArray jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
} // namespace

QByteArray LastOpenedAudit::toJsonText() const
{
    return QByteArrayLiteral("{\"id\":") + jsonString(id) + QByteArrayLiteral(",\"name\":") + jsonString(name)
        + QByteArrayLiteral(",\"isCloud\":")
        + (isCloud ? QByteArrayLiteral("true") : QByteArrayLiteral("false")) + '}';
}

std::optional<LastOpenedAudit> LastOpenedAudit::fromJsonText(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue isCloud = object.value(QLatin1String("isCloud"));
    if (!id.isString() || !name.isString() || !isCloud.isBool()) {
        return std::nullopt;
    }
    return LastOpenedAudit{id.toString(), name.toString(), isCloud.toBool()};
}
