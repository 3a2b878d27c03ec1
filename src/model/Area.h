#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "model/AreaEnums.h"
#include "model/Field.h"
#include "model/RecordId.h"

class LocalRow;

struct AreaChanges;

// One area of an audit: interior (fixtures), exterior (poles) or an electrical panel, whose data is
// carried on the area itself. The local table `areas`, mirrored to the company's cloud `areas` table.
// Readers throw RowError (model/RowError.h) for a row they cannot read.
struct Area
{
    QString id = newRecordId();
    QString projectId{};
    QString name{};
    AreaType areaType = AreaType::interior;
    std::optional<QString> floor{};
    std::optional<QString> description{};
    QDateTime createdAt = QDateTime::currentDateTime();
    QDateTime updatedAt = QDateTime::currentDateTime();
    std::optional<PanelVoltage> panelVoltage{};
    std::optional<QString> customPanelVoltage{};
    std::optional<PanelAmperage> panelAmperage{};
    std::optional<QString> customPanelAmperage{};
    std::optional<PanelPhase> panelPhase{};
    bool hasSurgeProtection = false;
    std::optional<QString> breakers{};
    bool panelIsInterior = true;
    std::optional<QString> panelNotes{};
    // Photo references in the order taken.
    QStringList panelPhotoUrls{};
    QStringList photoUrls{};

    // The 19 local columns, in row order.
    static const QStringList& localColumns();

    // The local row joins both photo lists with "," (every other photo list uses "|").
    static Area fromMap(const QVariantMap& row);
    // The same reader over a row read by position (see LocalRow).
    static Area fromRow(const LocalRow& row);
    QVariantMap toMap() const;

    static Area fromJson(const QJsonObject& row);
    // The cloud row with the supplied device tag; photo lists cleaned and joined with "|".
    QJsonObject toCloudRow(
        const QString& deviceTag, const QDateTime& syncedAt = QDateTime::currentDateTime()) const;

    // `id`, `projectId`, `createdAt` and `photoUrls` always stay; `updatedAt` becomes now.
    Area copyWith(const AreaChanges& changes) const;

    // "—" when unset; for `other` the custom text when there is one (even an empty one), else "Other".
    QString panelVoltageLabel() const;
    QString panelAmperageLabel() const;
    QString panelPhaseLabel() const;

    bool operator==(const Area& other) const;
};

struct AreaChanges
{
    std::optional<QString> name{};
    std::optional<AreaType> areaType{};
    Field<QString> floor{};
    Field<QString> description{};
    Field<PanelVoltage> panelVoltage{};
    Field<QString> customPanelVoltage{};
    Field<PanelAmperage> panelAmperage{};
    Field<QString> customPanelAmperage{};
    Field<PanelPhase> panelPhase{};
    std::optional<bool> hasSurgeProtection{};
    Field<QString> breakers{};
    std::optional<bool> panelIsInterior{};
    Field<QString> panelNotes{};
    std::optional<QStringList> panelPhotoUrls{};
};
