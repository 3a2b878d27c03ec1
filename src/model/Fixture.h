#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "model/FixtureEnums.h"
#include "model/RecordId.h"

class LocalRow;

// One kind of interior fixture in an area, or several identical ones (`quantity`), optionally assigned
// to a pole of the area. The local table `fixtures`; its local row is also the data of a fixture
// template. Readers throw RowError (model/RowError.h) for a row they cannot read. Built with designated
// initializers; a new fixture is always given areaId, roomName, fixtureType, quantity, lampTechnology,
// lampsPerFixture, colorTemperature, wattage, mountingType, mountingSurface, controlType and voltage
// (their initializers here are placeholders, the others are the defaults).
struct Fixture
{
    QString id = newRecordId();
    QString areaId{};
    std::optional<QString> poleId{};
    QString roomName{};
    FixtureType fixtureType = FixtureType::troffer2x4;
    std::optional<QString> customFixtureType{};
    int quantity = 1;
    std::optional<StripLightLength> stripLightLength{};
    std::optional<double> customStripLightLength{};
    std::optional<QString> diameter{};
    std::optional<CanOrientation> canOrientation{};
    LampTechnology lampTechnology = LampTechnology::led;
    std::optional<QString> customLampTechnology{};
    LampType lampType = LampType::integrated;
    std::optional<QString> customLampType{};
    LampBaseType lampBaseType = LampBaseType::other;
    std::optional<QString> customBaseType{};
    int lampsPerFixture = 1;
    std::optional<QString> customLampsPerFixture{};
    ColorTemperature colorTemperature = ColorTemperature::k4000;
    std::optional<QString> customColorTemp{};
    std::optional<double> wattage{};
    MountingType mountingType = MountingType::ceiling;
    std::optional<QString> customMountingType{};
    MountingSurface mountingSurface = MountingSurface::dropCeiling;
    std::optional<QString> customMountingSurface{};
    std::optional<double> mountingHeight{};
    std::optional<QString> fixtureFootprint{};
    ControlType controlType = ControlType::wallSwitch;
    std::optional<QString> customControlType{};
    QList<SensorType> sensors{};
    bool hasEmergency = false;
    Voltage voltage = Voltage::v120;
    std::optional<QString> customVoltage{};
    ConduitType conduitType = ConduitType::other;
    QList<TrofferSubtype> trofferSubtypes{};
    std::optional<QString> customTrofferSubtype{};
    std::optional<QString> notes{};
    std::optional<QString> fixturePhotoUrl{};
    std::optional<QString> lampPhotoUrl{};
    std::optional<QString> fixturePartNumber{};
    std::optional<QString> lampPartNumber{};
    QStringList photoUrls{};
    QDateTime createdAt = QDateTime::currentDateTime();
    QDateTime updatedAt = QDateTime::currentDateTime();

    // The 45 local columns, in row order.
    static const QStringList& localColumns();

    static Fixture fromMap(const QVariantMap& row);
    // The same reader over a row read by position (see LocalRow).
    static Fixture fromRow(const LocalRow& row);
    QVariantMap toMap() const;

    static Fixture fromJson(const QJsonObject& row);
    // The cloud row with the supplied device tag; photo references cleaned.
    QJsonObject toCloudRow(
        const QString& deviceTag, const QDateTime& syncedAt = QDateTime::currentDateTime()) const;

    // `updatedAt` becomes the given time or now; `poleId` becomes the given one, or none when
    // clearPoleId is set (whatever poleId says); every other field is kept.
    Fixture copyWith(const std::optional<QDateTime>& newUpdatedAt = std::nullopt,
        const std::optional<QString>& newPoleId = std::nullopt, bool clearPoleId = false) const;
    // A duplicate, in the given area or else the same one: new id and times, on no pole, no photos and
    // no part numbers.
    Fixture copyAsNew(const std::optional<QString>& newAreaId = std::nullopt) const;

    // Lamp-technology code, type code, lamps with "L", colour code, joined with "-"; e.g. LED-2x4-2L-40K.
    QString shortCode() const;
    // E.g. "2x4 Troffer LED 2L 4000K"; for type other the custom type, or "Custom".
    QString displayTitle() const;

    static QString fixtureTypeLabel(FixtureType value) { return enumLabel(value); }
    static QString lampTechnologyLabel(LampTechnology value) { return enumLabel(value); }
    static QString lampTypeLabel(LampType value) { return enumLabel(value); }
    static QString lampBaseLabel(LampBaseType value) { return enumLabel(value); }
    static QString stripLengthLabel(StripLightLength value) { return enumLabel(value); }
    static QString colorTemperatureLabel(ColorTemperature value) { return enumLabel(value); }
    static QString mountingTypeLabel(MountingType value) { return enumLabel(value); }
    static QString mountingSurfaceLabel(MountingSurface value) { return enumLabel(value); }
    static QString controlTypeLabel(ControlType value) { return enumLabel(value); }
    static QString conduitTypeLabel(ConduitType value) { return enumLabel(value); }
    static QString sensorLabel(SensorType value) { return enumLabel(value); }

    bool operator==(const Fixture& other) const;
};
