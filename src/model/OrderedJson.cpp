#include "model/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

QByteArray orderedJsonObject(std::initializer_list<std::pair<const char*, QJsonValue>> entries)
{
    // Each value is written on its own, wrapped in an array that is then cut away.
    QByteArray text = "{";
    for (const auto& [key, value] : entries) {
        if (text.size() > 1)
            text += ',';
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        text += '"' + QByteArray(key) + "\":" + wrapped.mid(1).chopped(1);
    }
    return text + '}';
}
