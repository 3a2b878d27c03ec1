/*
 * Holds the input of a form that makes or edits one area or electrical panel, and turns it into an
 * Area. The constructor fills the fields from the area being edited, or leaves their defaults, and
 * keeps a snapshot that later tells whether anything was entered. Setters change the fields and
 * emit `changed`, and the titles, labels and hints are worked out from the current type on
 * request. Panel photos are stored as they are added, before the form is submitted. Submitting
 * checks the name and returns the finished record; writing it to the database is left to the
 * caller.
 */
#include "core/controllers/AreaFormController.h"

#include "core/photos/PhotoFiles.h"

namespace {

// Undoes the `value_or(QString())` of the constructor, so an absent value that was left alone goes
// back as absent. Callers trim first: "  " becomes "" and then none.
std::optional<QString> orNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

AreaFormController::AreaFormController(QString projectId, std::optional<QString> projectName,
    std::optional<Area> editing, std::shared_ptr<PhotoFiles> files, QObject* parent)
    : QObject(parent)
    , m_projectId(std::move(projectId))
    , m_projectName(std::move(projectName))
    , m_editing(std::move(editing))
    , m_files(std::move(files))
{
    // The snapshot must follow the last field assignment in both branches, or an untouched form
    // would count as edited.
    if (!m_editing) {
        m_asOpened = entered();
        return;
    }
    const Area& area = *m_editing;
    m_texts[int(Text::name)] = area.name;
    m_texts[int(Text::floor)] = area.floor.value_or(QString());
    m_texts[int(Text::description)] = area.description.value_or(QString());
    m_texts[int(Text::customVoltage)] = area.customPanelVoltage.value_or(QString());
    m_texts[int(Text::customAmperage)] = area.customPanelAmperage.value_or(QString());
    m_texts[int(Text::breakers)] = area.breakers.value_or(QString());
    m_texts[int(Text::notes)] = area.panelNotes.value_or(QString());
    m_type = area.areaType;
    m_voltage = area.panelVoltage;
    m_amperage = area.panelAmperage;
    m_phase = area.panelPhase;
    m_surge = area.hasSurgeProtection;
    m_panelIsInterior = area.panelIsInterior;
    m_photos = area.panelPhotoUrls;
    m_asOpened = entered();
}

// Texts are taken in the order of the Text enum, untrimmed. The busy flag and the name error stay
// out, so neither counts as input.
AreaFormController::Entered AreaFormController::entered() const
{
    return {QStringList(std::begin(m_texts), std::end(m_texts)), m_type, m_voltage, m_amperage, m_phase,
        m_surge, m_panelIsInterior, m_photos};
}

// Compares values, not events: typing a letter and deleting it again gives false, while one added
// trailing space gives true.
bool AreaFormController::hasUnsavedInput() const
{
    return entered() != m_asOpened;
}

QString AreaFormController::text(Text field) const
{
    return m_texts[int(field)];
}

QString AreaFormController::trimmed(Text field) const
{
    return m_texts[int(field)].trimmed();
}

QString AreaFormController::title() const
{
    const bool panel = m_type == AreaType::electricalPanel;
    if (isEditing())
        return panel ? QStringLiteral("Edit Panel") : QStringLiteral("Edit Area");
    if (panel)
        return QStringLiteral("New Electrical Panel");
    return m_type == AreaType::exterior ? QStringLiteral("New Exterior Area")
                                        : QStringLiteral("New Interior Area");
}

QString AreaFormController::subtitle() const
{
    const bool panel = m_type == AreaType::electricalPanel;
    if (isEditing())
        return panel ? QStringLiteral("Update panel details") : QStringLiteral("Update area details");
    return panel ? QStringLiteral("Add an electrical panel") : QStringLiteral("Add a new area to audit");
}

QString AreaFormController::nameLabel() const
{
    return m_type == AreaType::electricalPanel ? QStringLiteral("PANEL NAME") : QStringLiteral("AREA NAME");
}

QString AreaFormController::nameHint() const
{
    switch (m_type) {
    case AreaType::electricalPanel:
        return QStringLiteral("e.g., Main Panel, Panel A");
    case AreaType::exterior:
        return QStringLiteral("e.g., Parking Lot A");
    case AreaType::interior:
        break;
    }
    // Reached for an interior area, which breaks out of the switch.
    return QStringLiteral("e.g., Building C First Floor");
}

std::optional<QString> AreaFormController::areaNameValidator(const QString& text, AreaType type)
{
    if (!text.trimmed().isEmpty())
        return std::nullopt;
    return (type == AreaType::electricalPanel ? QStringLiteral("Panel") : QStringLiteral("Area"))
        + QStringLiteral(" name is required");
}

void AreaFormController::setText(Text field, const QString& value)
{
    if (m_texts[int(field)] == value)
        return;
    m_texts[int(field)] = value;
    // The error goes at the first edit, even if the new text is still blank; the next submit
    // brings it back.
    if (field == Text::name)
        m_nameError.reset();
    Q_EMIT changed();
}

void AreaFormController::setAreaType(AreaType type)
{
    if (m_type == type)
        return;
    m_type = type;
    // A message already showing is reworded for the new type, "Area name is required" becoming
    // "Panel name is required". With none showing, the name is not checked before submit.
    if (m_nameError)
        m_nameError = areaNameValidator(text(Text::name), m_type);
    Q_EMIT changed();
}

void AreaFormController::setPanelVoltage(PanelVoltage voltage)
{
    m_voltage = voltage;
    Q_EMIT changed();
}

void AreaFormController::setPanelAmperage(PanelAmperage amperage)
{
    m_amperage = amperage;
    Q_EMIT changed();
}

void AreaFormController::setPanelPhase(PanelPhase phase)
{
    m_phase = phase;
    Q_EMIT changed();
}

void AreaFormController::setHasSurgeProtection(bool on)
{
    m_surge = on;
    Q_EMIT changed();
}

void AreaFormController::setPanelIsInterior(bool interior)
{
    m_panelIsInterior = interior;
    Q_EMIT changed();
}

void AreaFormController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

Result<QString> AreaFormController::storePanelPhoto(const QString& sourceFile)
{
    if (!m_files)
        return Error{QStringLiteral("folder"), QStringLiteral("Photos cannot be stored on this device."), {}};
    // A blank name falls back to "Panel", but the project name only when it is absent, not when it
    // is empty.
    const QString areaName = trimmed(Text::name).isEmpty() ? QStringLiteral("Panel") : trimmed(Text::name);
    const QString auditName = m_projectName.value_or(QStringLiteral("Project"));
    // The number is one past the current count, so with two photos listed the next is stored as 3.
    // On failure the list stays as it was and the error goes to the caller.
    Result<QString> stored = m_files->saveAuditPhoto(areaName, QStringLiteral("PANEL"),
        int(m_photos.size()) + 1, auditName, QStringLiteral("Panel"), sourceFile);
    if (stored) {
        m_photos.append(stored.value());
        Q_EMIT changed();
    }
    return stored;
}

// Drops the entry from the form's list; the stored file is not touched here.
void AreaFormController::removePanelPhoto(int index)
{
    if (index < 0 || index >= m_photos.size())
        return;
    m_photos.removeAt(index);
    Q_EMIT changed();
}

std::optional<Area> AreaFormController::submit()
{
    m_nameError = areaNameValidator(text(Text::name), m_type);
    if (m_nameError) {
        Q_EMIT changed();
        return std::nullopt;
    }
    // Emptied fields are stored empty, never kept from before the edit. The panel's fields are stored
    // whatever the type: an area changed from a panel to another type keeps them, so that changing it
    // back shows them again, and its photos stay linked and queued.
    AreaChanges changes;
    changes.name = trimmed(Text::name);
    changes.areaType = m_type;
    changes.floor = orNone(trimmed(Text::floor));
    changes.description = orNone(trimmed(Text::description));
    changes.panelVoltage = m_voltage;
    // The custom text counts only while "other" is chosen. It stays in the form after a switch
    // away, so switching back shows it, but submit then leaves it out. Left blank under "other",
    // it is stored as an empty string, not as none.
    changes.customPanelVoltage = m_voltage == PanelVoltage::other
        ? std::optional<QString>(trimmed(Text::customVoltage))
        : std::nullopt;
    changes.panelAmperage = m_amperage;
    changes.customPanelAmperage = m_amperage == PanelAmperage::other
        ? std::optional<QString>(trimmed(Text::customAmperage))
        : std::nullopt;
    changes.panelPhase = m_phase;
    changes.hasSurgeProtection = m_surge;
    changes.panelIsInterior = m_panelIsInterior;
    changes.breakers = orNone(trimmed(Text::breakers));
    changes.panelNotes = orNone(trimmed(Text::notes));
    changes.panelPhotoUrls = m_photos;
    // An edited area is the base of its own copy and is not given `m_projectId`; a new one takes
    // its project from there.
    if (m_editing)
        return m_editing->copyWith(changes);
    Area fresh;
    fresh.projectId = m_projectId;
    fresh.photoUrls = {};
    return fresh.copyWith(changes);
}
