#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "model/FixtureEnums.h"
#include "model/PoleEnums.h"
#include "model/RecordId.h"

class LocalRow;

// One pole of an exterior area, or a group of identical poles (`quantity`): body, heads, mounting,
// floods, base and condition, notes, photos and part numbers. The local table `poles`; its local row
// is also the data of a pole template. Readers throw RowError (model/RowError.h) for a row they
// cannot read. Built with designated initializers; a new pole is always given areaId, spaceName,
// material, color, height, headsPerPole, headTechnology, headVoltage, headWattage, baseType,
// hasPhotocell and quantity (their initializers here are placeholders, the others are the defaults).
struct Pole
{
    QString id = newRecordId();
    QString areaId{};
    QString spaceName{};
    PoleMaterial material = PoleMaterial::aluminum;
    std::optional<QString> customMaterial{};
    PoleColor color = PoleColor::bronze;
    std::optional<QString> customColor{};
    PoleShape shape = PoleShape::round;
    std::optional<QString> customShape{};
    std::optional<double> diameter{};
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<double> fixtureMountingHeight{};
    std::optional<QString> dimensions{};
    bool isTapered = false;
    std::optional<QString> bottomCircumference{};
    std::optional<QString> topCircumference{};
    std::optional<QString> boltCircle{};
    int headsPerPole = 1;
    PoleLightTechnology headTechnology = PoleLightTechnology::led;
    PoleVoltage headVoltage = PoleVoltage::v277;
    std::optional<QString> customHeadVoltage{};
    std::optional<double> headWattage{};
    ColorTemperature headColorTemp = ColorTemperature::k4000;
    std::optional<QString> customHeadColorTemp{};
    FixtureType headFixtureType = FixtureType::other;
    std::optional<QString> customHeadFixtureType{};
    LampType headLampType = LampType::integrated;
    std::optional<QString> customHeadLampType{};
    LampBaseType headLampBase = LampBaseType::other;
    std::optional<QString> customHeadLampBase{};
    int headLampsPerFixture = 1;
    std::optional<QString> customHeadLampsPerFixture{};
    ControlType headControlType = ControlType::photocell;
    std::optional<QString> customHeadControlType{};
    QList<SensorType> headSensors{};
    ConduitType headConduitType = ConduitType::other;
    std::optional<QString> customHeadConduitType{};
    bool headHasEmergency = false;
    std::optional<QString> headFixtureFootprint{};
    std::optional<QString> headFixturePartNumber{};
    std::optional<QString> headFixturePhotoUrl{};
    QList<PoleMountingOption> poleMountingOptions{};
    std::optional<QString> customPoleMountingOption{};
    int floodsPerPole = 0;
    PoleLightTechnology floodTechnology = PoleLightTechnology::led;
    PoleVoltage floodVoltage = PoleVoltage::v277;
    std::optional<QString> customFloodVoltage{};
    std::optional<double> floodWattage{};
    ColorTemperature floodColorTemp = ColorTemperature::k4000;
    std::optional<QString> customFloodColorTemp{};
    PoleBaseType baseType = PoleBaseType::concreteBase;
    std::optional<QString> customBaseType{};
    std::optional<double> baseHeight{};
    bool hasCorrosion = false;
    bool missingHandholeCover = false;
    bool missingBaseCover = false;
    bool hasOtherDamage = false;
    std::optional<QString> otherDamageDescription{};
    bool hasPhotocell = false;
    bool photocellIndividual = true;
    int quantity = 1;
    std::optional<QString> notes{};
    std::optional<QString> polePhotoUrl{};
    std::optional<QString> lampPhotoUrl{};
    std::optional<QString> polePartNumber{};
    std::optional<QString> lampPartNumber{};
    QStringList photoUrls{};
    QDateTime createdAt = QDateTime::currentDateTime();
    QDateTime updatedAt = QDateTime::currentDateTime();

    // The 70 local columns, in row order.
    static const QStringList& localColumns();

    static Pole fromMap(const QVariantMap& row);
    // The same reader over a row read by position (see LocalRow).
    static Pole fromRow(const LocalRow& row);
    QVariantMap toMap() const;

    static Pole fromJson(const QJsonObject& row);
    // The cloud row with the supplied device tag; photo references cleaned.
    QJsonObject toCloudRow(
        const QString& deviceTag, const QDateTime& syncedAt = QDateTime::currentDateTime()) const;

    // Every field kept but `updatedAt`, which becomes the given time or now.
    Pole copyWith(const std::optional<QDateTime>& newUpdatedAt = std::nullopt) const;
    // A duplicate, in the given area or else the same one: new id and times, no photos and no part numbers.
    Pole copyAsNew(const std::optional<QString>& newAreaId = std::nullopt) const;

    // "P", material code, whole feet of the height with "ft" (left out without a height), heads with
    // "H", head-technology code, joined with "-"; e.g. P-AL-25ft-2H-LED.
    QString shortCode() const;

    static QString materialLabel(PoleMaterial value) { return enumLabel(value); }
    static QString colorLabel(PoleColor value) { return enumLabel(value); }
    static QString shapeLabel(PoleShape value) { return enumLabel(value); }
    static QString technologyLabel(PoleLightTechnology value) { return enumLabel(value); }
    static QString baseTypeLabel(PoleBaseType value) { return enumLabel(value); }
    static QString mountingOptionLabel(PoleMountingOption value) { return enumLabel(value); }

    bool operator==(const Pole& other) const;
};
