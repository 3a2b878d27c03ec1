#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "model/FixtureEnums.h"
#include "model/PoleEnums.h"
#include "model/RecordId.h"

class LocalRow;

// One flood of a pole: a fixture mounted partway up it. The local table `pole_floods`; floods travel
// to the cloud and come back from other devices' changes. fromMap and fromJson throw RowError
// (model/RowError.h) for a row it cannot read. A new flood is always given poleId, technology, voltage and
// colorTemp.
struct PoleFlood
{
    QString id = newRecordId();
    QString poleId{};
    PoleLightTechnology technology = PoleLightTechnology::led;
    PoleVoltage voltage = PoleVoltage::v277;
    std::optional<QString> customVoltage{};
    std::optional<double> wattage{};
    ColorTemperature colorTemp = ColorTemperature::k4000;
    std::optional<QString> customColorTemp{};
    std::optional<QString> notes{};
    QDateTime createdAt = QDateTime::currentDateTime();
    QDateTime updatedAt = QDateTime::currentDateTime();

    // The 11 local columns, in row order.
    static const QStringList& localColumns();

    static PoleFlood fromMap(const QVariantMap& row);
    // The same reader over a row read by position (see LocalRow).
    static PoleFlood fromRow(const LocalRow& row);
    QVariantMap toMap() const;
    // A cloud row (see CloudRow).
    static PoleFlood fromJson(const QJsonObject& json);

    // The cloud row with the supplied device tag; its two times are written in UTC, and it has no
    // `synced_at`.
    QJsonObject toCloudRow(const QString& deviceTag) const;

    // Every field kept but `updatedAt`, which becomes the given time or now.
    PoleFlood copyWith(const std::optional<QDateTime>& newUpdatedAt = std::nullopt) const;

    bool operator==(const PoleFlood& other) const;
};
