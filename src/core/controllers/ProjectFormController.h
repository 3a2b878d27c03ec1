#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <optional>

#include "core/lookup/PlaceLookup.h"
#include "model/Project.h"

class CurrentCompany;
class SettingsStore;
class UtilityCompanyLookup;

// The state and rules of the audit form, apart from its widgets: the texts, the address completion
// that fills them and the utility lookup that suggests utility companies. The sheet shows what this
// holds and reports the auditor's edits; changed() asks it to show the texts again.
class ProjectFormController : public QObject
{
    Q_OBJECT

public:
    enum class Field {
        Address,
        City,
        State,
        PostalCode,
        Name,
        ClientName,
        SquareFeet,
        UtilityCompany,
        SummaryNotes,
    };
    static constexpr int fieldCount = 9;

    // Who creates a new audit, from the settings; absent until loaded.
    struct OwnerDefaults
    {
        std::optional<QString> deviceTag;
        std::optional<QString> userName;
        std::optional<QString> companyUserId;
        bool configured = false;
    };

    ProjectFormController(
        QPointer<PlaceLookup> places, QPointer<UtilityCompanyLookup> utilities, QObject* parent = nullptr);
    // The form for a new audit (no project) or for editing one; `now` is when the sheet opened.
    ProjectFormController(QPointer<PlaceLookup> places, QPointer<UtilityCompanyLookup> utilities,
        std::optional<Project> project, QDateTime now, QObject* parent = nullptr);

    // The sheet's opening steps: the owner defaults, then the lookup for a stored postal code.
    void start(SettingsStore* settings, const CurrentCompany* company = nullptr);
    void loadUserDefaults(SettingsStore* settings, const CurrentCompany* company);
    void setOwnerDefaults(std::optional<OwnerDefaults> defaults);
    const std::optional<OwnerDefaults>& ownerDefaults() const { return m_owner; }

    bool isEditing() const { return m_project.has_value(); }
    const std::optional<Project>& project() const { return m_project; }

    BuildingType buildingType() const { return m_buildingType; }
    void setBuildingType(BuildingType type);
    QDateTime auditDate() const { return m_auditDate; }
    void setAuditDate(const QDateTime& date);
    bool isToday(const QDateTime& now) const;
    bool allowTeamEditing() const { return m_allowTeamEditing; }
    void setAllowTeamEditing(bool allow);
    // The switch is offered only with a configured connection, and only to the audit's owner.
    bool showsTeamEditing() const;
    bool detailsExpanded() const { return m_detailsExpanded; }
    void toggleDetails();
    // "Add client name · Client name added · Notes added".
    QString detailsToggleText() const;

    // The record to return, or none when the name is blank (then nameError() is set).
    std::optional<Project> save(const QDateTime& now);
    bool nameError() const { return m_nameError; }

    QString text(Field field) const { return m_texts.at(static_cast<size_t>(field)); }
    // Programmatic write: no change handler runs.
    void setText(Field field, const QString& text);
    // The auditor typed into a field: runs that field's change handler.
    void userEdited(Field field, const QString& text);

    bool nameHasText() const { return m_nameHasText; }
    void setNameHasText(bool value) { m_nameHasText = value; }
    void clearName();
    void clearAddress();

    // Address completion.
    void onPlaceSelected(const PlaceSuggestion& suggestion);
    // The same pick, reported again once its coordinates are known: what was typed since the pick stays.
    void onPlaceConfirmed(const PlaceSuggestion& suggestion);
    QCoro::Task<> fetchPlaceDetails(QString placeId);
    void fillZipFromAddress(const QString& formattedAddress);

    // Utility lookup.
    QCoro::Task<> fetchUtilities();
    QStringList filterUtilityOptions(const QString& typed) const;
    const QStringList& utilityOptions() const { return m_utilityOptions; }
    bool isLookingUpUtilities() const { return m_utilityLoading; }
    std::optional<QString> lastLocationKey() const { return m_lastLocationKey; }

Q_SIGNALS:
    // The form should show the current texts and lookup state again.
    void changed();
    // A place-details answer has been applied (or dropped); lets callers wait for it.
    void placeDetailsFinished();
    // A utility lookup has ended, applied or not.
    void utilityLookupFinished();

private:
    std::optional<QString> trimmedOrNone(Field field) const;
    bool isOwnerOfEditedAudit() const;

    QPointer<PlaceLookup> m_places;
    QPointer<UtilityCompanyLookup> m_utilities;
    std::array<QString, fieldCount> m_texts;
    bool m_nameHasText = false;

    void applyPick(const PlaceSuggestion& suggestion);
    // Writes a pick's value unless the auditor has typed into the field since that pick.
    void fillFromPick(Field field, const QString& text);

    quint64 m_pickSerial = 0;
    std::array<bool, fieldCount> m_typedSincePick{};

    std::optional<Project> m_project;
    std::optional<OwnerDefaults> m_owner;
    BuildingType m_buildingType = BuildingType::commercialOffice;
    QDateTime m_auditDate = QDateTime::currentDateTime();
    bool m_allowTeamEditing = false;
    bool m_detailsExpanded = false;
    bool m_nameError = false;

    QStringList m_utilityOptions;
    bool m_utilityLoading = false;
    bool m_utilityLookupWanted = false;
    std::optional<QString> m_lastLocationKey;
};
