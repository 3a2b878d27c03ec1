#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

struct PlaceSuggestion
{
    QString description;
    std::optional<QString> placeId;
};

Q_DECLARE_METATYPE(PlaceSuggestion)

// What the audit form needs of an address service, so that its rules need no network.
class PlaceLookup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The address components and formatted address of a place; none when no usable answer came.
    virtual QCoro::Task<std::optional<QJsonObject>> placeDetails(QString placeId) = 0;
};
