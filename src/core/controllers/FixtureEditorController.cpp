/*
 * Runs the form for one fixture, from reading the audit's data to writing the fixture back. Typed
 * values live in `m_texts` and chosen ones in `m_form`; `load()` fills both, from the stored
 * fixture or from defaults, and keeps a copy of each to tell later whether anything was entered.
 * `buildFixture()` merges the two into a record, which `save()` hands to the base class's
 * `runSave()` together with the checks and the writes. Two label readers, one per card, run beside
 * the form and put the part numbers they read into `m_form`. `load()` has to come before `save()`,
 * which does nothing until the load state is ready.
 */
#include "core/controllers/FixtureEditorController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>
#include <stdexcept>

#include "core/database/DatabaseService.h"
#include "core/photos/PhotoFiles.h"
#include "core/records/EditorRules.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/TemplateRepository.h"
#include "core/services/ImageAnalysisService.h"
#include "core/services/LiveSyncService.h"
#include "model/PhotoReferences.h"

Q_LOGGING_CATEGORY(lcFixtureEditor, "vorda.fixtureeditor")

namespace {

using Text = FixtureEditorController::Text;
using LabelCard = FixtureEditorController::LabelCard;

// The limit passed to the database for the recent fixtures, which fill the top of the copy sheet
// and serve as a fallback for the room name.
constexpr int kRecentFixtures = 5;

// Decides in `buildFixture()` whether the troffer subtypes and their custom text belong in the
// record.
bool isTroffer(FixtureType type)
{
    return type == FixtureType::troffer2x4 || type == FixtureType::troffer2x2
        || type == FixtureType::troffer1x4;
}

// Reads an enumeration stored as its index. None means "keep what the form has", so the caller
// overwrites a default only when a usable index came back.
template <typename E> std::optional<E> storedIndex(const QVariantMap& row, const char* key)
{
    const QVariant value = row.value(QLatin1String(key));
    // Tested before the conversion, so that an absent or NULL column cannot be mistaken for index
    // 0.
    if (value.isNull() || !value.isValid()) {
        return std::nullopt;
    }
    bool ok = false;
    const long long index = value.toLongLong(&ok);
    // An index outside the enumeration was not written by this version: the default stays.
    return ok ? enumFromIndex<E>(index) : std::nullopt;
}

} // namespace

// The base class reads `dependencies` through a reference and keeps raw pointers from it, so it
// must be initialised before the move into `m_deps`. The shared pointers held there keep those
// services alive while the editor runs.
FixtureEditorController::FixtureEditorController(QString projectId, QString areaId,
    std::optional<QString> fixtureId, bool isCloud, Dependencies dependencies, QObject* parent)
    : EditorController(
        QStringLiteral("fixture"), std::move(projectId), std::move(areaId), isCloud, dependencies, parent)
    , m_requestedFixtureId(std::move(fixtureId))
    , m_deps(std::move(dependencies))
{
    // Quantity and lamps start at 1, the same value `buildFixture()` falls back to when their text
    // is not a whole number.
    m_texts[static_cast<size_t>(Text::quantity)] = QStringLiteral("1");
    m_texts[static_cast<size_t>(Text::lamps)] = QStringLiteral("1");
    // Qualified because the parameter `areaId` hides the getter here, and that parameter has
    // already been moved from.
    m_form.areaId = EditorController::areaId();
    for (const LabelCard card : {LabelCard::fixture, LabelCard::lamp}) {
        // Each reader is a child of this object, so Qt deletes it with the editor; `m_readers`
        // only points to it.
        auto* labelReader
            = new LabelReadingController(m_deps.analysis, &ImageAnalysisService::analyzeWithRetries, this);
        m_readers.at(static_cast<size_t>(card)) = labelReader;
        // A reading without a number also overwrites the field, with none. The number goes
        // straight into `m_form`, so a reading does not clear the template flag as an edit through
        // `updateForm()` would.
        connect(labelReader, &LabelReadingController::partNumberRead, this,
            [this, card](
                const QString&, const std::optional<QString>& number) { partNumberOf(card) = number; });
        connect(labelReader, &LabelReadingController::changed, this, &FixtureEditorController::changed);
    }
    // The starting choices of a new fixture. `applySmartDefaults()` may replace some of them, and
    // a stored fixture replaces them all. The strip light length is set although the type is a
    // troffer, so that switching to a strip light finds a length chosen; `buildFixture()` leaves
    // it out for other types.
    m_form.fixtureType = FixtureType::troffer2x4;
    m_form.stripLightLength = StripLightLength::ft4;
    m_form.lampTechnology = LampTechnology::led;
    m_form.lampType = LampType::integrated;
    m_form.lampBaseType = LampBaseType::other;
    m_form.colorTemperature = ColorTemperature::k4000;
    m_form.mountingType = MountingType::recessedDropCeiling;
    m_form.mountingSurface = MountingSurface::dropCeiling;
    m_form.controlType = ControlType::wallSwitch;
    m_form.voltage = Voltage::v120;
    m_form.conduitType = ConduitType::other;
}

// The base flag goes up first, so anything that closing the readers sets off already finds the
// editor disposed.
void FixtureEditorController::dispose()
{
    EditorController::dispose();
    for (LabelReadingController* labelReader : m_readers) {
        labelReader->close();
    }
}

// Reads everything the form needs in one go and ends in ready or failed. `loadAccess()` handles
// its own read errors, so an unknown permission does not keep the form from opening; an exception
// in the reads after it goes to the handler below.
void FixtureEditorController::load()
{
    m_loadState = LoadState::loading;
    loadAccess();

    try {
        m_area = m_deps.database->areaById(areaId());
        if (!m_area && isCloud() && m_deps.liveSync) {
            // A team audit's area may exist on this device only as what live sync holds, until the first
            // save writes it: its photos still need the area's folder.
            const std::optional<Area> live = m_deps.liveSync->areaDetailSync().area();
            // The area held by live sync need not be this editor's, so both its id and its audit
            // must match before it is taken.
            if (live && live->id == areaId() && live->projectId == projectId()) {
                m_area = live;
            }
        }
        m_recentFixtures = m_deps.database->recentFixturesOfArea(areaId(), kRecentFixtures);
        m_roomNames = fieldTexts(m_deps.database->recentRoomNames(areaId()));
        m_fixtureTemplates = m_deps.database->fixtureTemplatesOfProject(projectId());
        std::optional<Fixture> stored;
        if (m_requestedFixtureId) {
            stored = m_deps.database->fixtureById(*m_requestedFixtureId);
        }
        if (stored) {
            fillFromStored(*stored);
        } else {
            // Also for an id that is not stored: the form opens as a new fixture, and a save makes one.
            applySmartDefaults();
            // The room is prefilled from the area's last room name, or else from the first recent
            // fixture; with neither it stays empty. The recent fixtures must therefore be read
            // before this point.
            const std::optional<QString> newest = m_deps.database->lastRoomNameOfArea(areaId());
            if (newest && !newest->isEmpty()) {
                m_texts[static_cast<size_t>(Text::room)] = fieldText(*newest);
            } else if (!m_recentFixtures.isEmpty()) {
                m_texts[static_cast<size_t>(Text::room)] = fieldText(m_recentFixtures.first().roomName);
            }
        }
        m_loadState = LoadState::ready;
    } catch (const std::exception& error) {
        qCWarning(lcFixtureEditor) << "[FixtureEditor] Load failed:" << error.what();
        // For a new fixture the form still opens, with whatever was filled in before the failure.
        m_loadError = QString::fromUtf8(error.what());
        // Defaults under "Edit Fixture" would let a save replace what is stored with them.
        m_loadState = m_requestedFixtureId ? LoadState::failed : LoadState::ready;
    }
    // Taken after the prefilling, whichever way it ended, so defaults and stored values do not
    // count as the auditor's input.
    m_textsAsRead = m_texts;
    m_formAsRead = m_form;
    Q_EMIT changed();
}

// Compares values rather than recording edits: a quantity changed from 1 to 2 and back to 1 leaves
// nothing unsaved. After the commit the answer is false, though the form still differs from its
// copy.
bool FixtureEditorController::hasUnsavedInput() const
{
    return m_loadState == LoadState::ready && !isCommitted()
        && (m_texts != m_textsAsRead || !(m_form == m_formAsRead));
}

// Lays the values `writeAll()` last stored for this audit over the constructor's choices. Each
// value is taken on its own, so one that is missing or unusable leaves the others in effect.
void FixtureEditorController::applySmartDefaults()
{
    const std::optional<QVariantMap> row = m_deps.database->smartDefaultsOfProject(projectId());
    if (!row) {
        return;
    }
    if (const auto voltage = storedIndex<Voltage>(*row, "voltage")) {
        m_form.voltage = *voltage;
    }
    // `writeAll()` stores an empty value when the last fixture had no readable height, so NULL
    // here means the field is not prefilled.
    const QVariant height = row->value(QStringLiteral("mountingHeight"));
    if (!height.isNull() && height.isValid()) {
        bool ok = false;
        const double value = height.toDouble(&ok);
        if (ok) {
            m_texts[static_cast<size_t>(Text::mountingHeight)] = decimalText(value);
        }
    }
    if (const auto surface = storedIndex<MountingSurface>(*row, "mountingSurface")) {
        m_form.mountingSurface = *surface;
    }
    if (const auto control = storedIndex<ControlType>(*row, "controlType")) {
        m_form.controlType = *control;
    }
    if (const auto temperature = storedIndex<ColorTemperature>(*row, "colorTemperature")) {
        m_form.colorTemperature = *temperature;
    }
}

// Setting `m_loadedFixture` is what makes a later save an update instead of an insert. Notes,
// photos and part numbers are filled in here because `applyFixture()` leaves them out: they belong
// to this one fixture.
void FixtureEditorController::fillFromStored(const Fixture& fixture)
{
    m_loadedFixture = fixture;
    m_texts[static_cast<size_t>(Text::room)] = fieldText(fixture.roomName);
    m_texts[static_cast<size_t>(Text::quantity)] = QString::number(fixture.quantity);
    // This emits `changed` before the notes and photos are in place; listeners see the complete
    // form with the signal at the end of `load()`.
    applyFixture(fixture, false);
    m_texts[static_cast<size_t>(Text::notes)] = fieldText(fixture.notes.value_or(QString()));
    m_form.fixturePhotoUrl = fixture.fixturePhotoUrl;
    m_form.lampPhotoUrl = fixture.lampPhotoUrl;
    m_form.fixturePartNumber = fixture.fixturePartNumber;
    m_form.lampPartNumber = fixture.lampPartNumber;
    m_form.photoUrls = fixture.photoUrls;
    clearTemplateFlag();
}

// Puts another fixture's properties into the form. Notes, photos, part numbers and the identity of
// the edited fixture stay untouched, and so do room and quantity unless `includeRoomAndQuantity`
// is set.
void FixtureEditorController::applyFixture(const Fixture& f, bool includeRoomAndQuantity)
{
    const auto set = [this](Text field, const QString& value) {
        m_texts[static_cast<size_t>(field)] = fieldText(value);
    };
    // None is written as an empty text, so a custom value left from the previous content of the
    // form does not survive.
    const auto setOptional
        = [&set](Text field, const std::optional<QString>& value) { set(field, value.value_or(QString())); };
    if (includeRoomAndQuantity) {
        set(Text::room, f.roomName);
        set(Text::quantity, QString::number(f.quantity));
    }
    m_form.fixtureType = f.fixtureType;
    setOptional(Text::customFixtureType, f.customFixtureType);
    // A fixture without a length gets the 4 ft choice, so the selection is never empty if the type
    // is changed to a strip light.
    m_form.stripLightLength = f.stripLightLength.value_or(StripLightLength::ft4);
    set(Text::customStripLightLength, decimalText(f.customStripLightLength));
    setOptional(Text::diameter, f.diameter);
    m_form.canOrientation = f.canOrientation;
    m_form.lampTechnology = f.lampTechnology;
    setOptional(Text::customLampTechnology, f.customLampTechnology);
    m_form.lampType = f.lampType;
    setOptional(Text::customLampType, f.customLampType);
    m_form.lampBaseType = f.lampBaseType;
    setOptional(Text::customBaseType, f.customBaseType);
    set(Text::lamps, QString::number(f.lampsPerFixture));
    m_form.colorTemperature = f.colorTemperature;
    setOptional(Text::customColorTemp, f.customColorTemp);
    set(Text::wattage, decimalText(f.wattage));
    m_form.mountingType = f.mountingType;
    setOptional(Text::customMountingType, f.customMountingType);
    m_form.mountingSurface = f.mountingSurface;
    setOptional(Text::customMountingSurface, f.customMountingSurface);
    set(Text::mountingHeight, decimalText(f.mountingHeight));
    setOptional(Text::fixtureFootprint, f.fixtureFootprint);
    m_form.controlType = f.controlType;
    setOptional(Text::customControlType, f.customControlType);
    m_form.sensors = f.sensors;
    m_form.trofferSubtypes = f.trofferSubtypes;
    setOptional(Text::customTrofferSubtype, f.customTrofferSubtype);
    m_form.hasEmergency = f.hasEmergency;
    m_form.voltage = f.voltage;
    setOptional(Text::customVoltage, f.customVoltage);
    m_form.conduitType = f.conduitType;
    // The texts changed as if typed: the marks they clear and the template flag follow.
    if (!text(Text::quantity).trimmed().isEmpty()) {
        m_quantityInvalid = false;
    }
    if (!text(Text::wattage).trimmed().isEmpty()) {
        m_wattsInvalid = false;
    }
    // An empty height or length passes `validate()`, so these marks go whatever the text is, while
    // quantity and wattage must have some text first.
    m_heightInvalid = false;
    m_lengthInvalid = false;
    clearTemplateFlag();
    Q_EMIT changed();
}

void FixtureEditorController::setText(Text field, const QString& value)
{
    setText(field, value, true);
}

// Clears a mark as soon as there is something new to check, not once it is right. After a refusal,
// typing "0" as the quantity removes its mark, and the next `validate()` sets it again because 0
// is not above zero. With `edited` false the template flag stays as it is.
void FixtureEditorController::setText(Text field, const QString& value, bool edited)
{
    m_texts[static_cast<size_t>(field)] = value;
    if (field == Text::quantity && m_quantityInvalid && !value.trimmed().isEmpty()) {
        m_quantityInvalid = false;
    }
    if (field == Text::wattage && m_wattsInvalid && !value.trimmed().isEmpty()) {
        m_wattsInvalid = false;
    }
    if (field == Text::mountingHeight) {
        m_heightInvalid = false;
    }
    if (field == Text::customStripLightLength) {
        m_lengthInvalid = false;
    }
    if (field == Text::customFixtureType && !value.trimmed().isEmpty()) {
        m_otherTypeError.clear();
    }
    if (edited) {
        clearTemplateFlag();
    }
    Q_EMIT changed();
}

// For changes to the chosen values: it clears the template flag and emits `changed` once, however
// many fields `change` sets. It does not touch the validation marks itself.
void FixtureEditorController::updateForm(const std::function<void(Fixture&)>& change)
{
    change(m_form);
    clearTemplateFlag();
    Q_EMIT changed();
}

// The switch has no default case, so a compiler that checks enumeration switches can point out a
// lamp type added without a base.
LampBaseType FixtureEditorController::defaultBaseForLampType(LampType type)
{
    switch (type) {
    case LampType::screwIn:
    case LampType::par:
        return LampBaseType::e26;
    case LampType::pl:
    case LampType::plL:
        return LampBaseType::g24;
    case LampType::t8:
    case LampType::linearTube:
    case LampType::uBend:
        return LampBaseType::g13;
    case LampType::t5:
        return LampBaseType::g5;
    case LampType::mr16:
    case LampType::halogen:
        return LampBaseType::gu5_3;
    case LampType::miniature:
        return LampBaseType::e12;
    case LampType::integrated:
    case LampType::other:
        break;
    }
    return LampBaseType::other;
}

// Choosing a lamp type replaces the base too, even one picked by hand before. Both change in one
// `updateForm()` call, so listeners never see the new type with the old base.
void FixtureEditorController::setLampType(LampType type)
{
    updateForm([type](Fixture& f) {
        f.lampType = type;
        f.lampBaseType = defaultBaseForLampType(type);
    });
}

// Recent fixtures come first, then the audit's templates; the last member of each entry tells the
// two apart. A template that cannot be read is logged and skipped, so it does not cost the auditor
// the rest of the list.
QList<FixtureEditorController::CopySource> FixtureEditorController::copySources() const
{
    QList<CopySource> sources;
    for (const Fixture& fixture : m_recentFixtures) {
        sources.append({fixture.roomName, fixture, true});
    }
    for (const QVariantMap& row : m_fixtureTemplates) {
        const QJsonDocument data
            = QJsonDocument::fromJson(row.value(QStringLiteral("fixtureData")).toString().toUtf8());
        try {
            // Text that does not parse gives a document that is no object, so it ends up here as
            // well. Throwing sends it to the same handler as a failure in `fromMap()`.
            if (!data.isObject()) {
                throw std::runtime_error("fixtureData is not a JSON object");
            }
            sources.append({row.value(QStringLiteral("name")).toString(),
                Fixture::fromMap(data.object().toVariantMap()), false});
        } catch (const std::exception& error) {
            qCWarning(lcFixtureEditor).noquote()
                << "[FixtureEditor] Template left out of the copy sheet:"
                << row.value(QStringLiteral("name")).toString() << error.what();
        }
    }
    return sources;
}

// None tells the caller that the sheet is already open, so a second tap does not open another.
std::optional<QList<FixtureEditorController::CopySource>> FixtureEditorController::openCopySheet()
{
    if (m_copySheetOpen) {
        return std::nullopt;
    }
    m_copySheetOpen = true;
    return copySources();
}

// Unfolding is not an edit: the template flag stays and nothing counts as unsaved.
void FixtureEditorController::toggleMoreOptions()
{
    m_showMoreOptions = !m_showMoreOptions;
    Q_EMIT changed();
}

// After a template is saved the first text shows. The next edit clears `savedAsTemplate()` but not
// `hasTemplate()`, so the action then offers a new template.
QString FixtureEditorController::templateActionText() const
{
    if (savedAsTemplate()) {
        return QStringLiteral("Saved as Template");
    }
    return hasTemplate() ? QStringLiteral("Save as New Template") : QStringLiteral("Save as Template");
}

// Builds a record from any state of the form, valid or not: an unreadable quantity becomes 1 and
// an empty room "Unnamed". It must not fail, because `saveAsTemplate()` and `storePhoto()` call it
// without validation.
Fixture FixtureEditorController::buildFixture() const
{
    const Fixture& f = m_form;
    const FixtureType type = f.fixtureType;
    // Values that do not fit the chosen type stay in the form but are left out of the record. If a
    // custom strip light length was typed and the type then changed to a troffer, the length is
    // not stored, yet it is back when the type is changed back.
    Fixture built{
        .areaId = areaId(),
        .poleId = m_loadedFixture ? m_loadedFixture->poleId : std::nullopt,
        .roomName = trimmedOrNone(text(Text::room)).value_or(QStringLiteral("Unnamed")),
        .fixtureType = type,
        .customFixtureType = customRule(type, text(Text::customFixtureType)),
        .quantity = parseWhole(text(Text::quantity)).value_or(1),
        .stripLightLength = type == FixtureType::stripLight ? f.stripLightLength : std::nullopt,
        .customStripLightLength
        = type == FixtureType::stripLight && f.stripLightLength == StripLightLength::other
            ? parseDecimal(text(Text::customStripLightLength))
            : std::nullopt,
        .diameter = trimmedOrNone(text(Text::diameter)),
        .canOrientation
        = type == FixtureType::recessedCan || type == FixtureType::sconce ? f.canOrientation : std::nullopt,
        .lampTechnology = f.lampTechnology,
        .customLampTechnology = customRule(f.lampTechnology, text(Text::customLampTechnology)),
        .lampType = f.lampType,
        .customLampType = customRule(f.lampType, text(Text::customLampType)),
        .lampBaseType = f.lampBaseType,
        .customBaseType = customRule(f.lampBaseType, text(Text::customBaseType)),
        .lampsPerFixture = parseWhole(text(Text::lamps)).value_or(1),
        .customLampsPerFixture = std::nullopt,
        .colorTemperature = f.colorTemperature,
        .customColorTemp = customRule(f.colorTemperature, text(Text::customColorTemp)),
        .wattage = parseDecimal(text(Text::wattage)),
        .mountingType = f.mountingType,
        .customMountingType = customRule(f.mountingType, text(Text::customMountingType)),
        .mountingSurface = f.mountingSurface,
        .customMountingSurface = customRule(f.mountingSurface, text(Text::customMountingSurface)),
        .mountingHeight = parseDecimal(text(Text::mountingHeight)),
        .fixtureFootprint = trimmedOrNone(text(Text::fixtureFootprint)),
        .controlType = f.controlType,
        .customControlType = customRule(f.controlType, text(Text::customControlType)),
        .sensors = f.sensors,
        .hasEmergency = f.hasEmergency,
        .voltage = f.voltage,
        .customVoltage = customRule(f.voltage, text(Text::customVoltage)),
        .conduitType = f.conduitType,
        .trofferSubtypes = isTroffer(type) ? f.trofferSubtypes : QList<TrofferSubtype>{},
        .customTrofferSubtype = isTroffer(type) && f.trofferSubtypes.contains(TrofferSubtype::other)
            ? trimmedOrNone(text(Text::customTrofferSubtype))
            : std::nullopt,
        .notes = trimmedOrNone(text(Text::notes)),
        .fixturePhotoUrl = f.fixturePhotoUrl,
        .lampPhotoUrl = f.lampPhotoUrl,
        .fixturePartNumber = f.fixturePartNumber,
        .lampPartNumber = f.lampPartNumber,
        .photoUrls = f.photoUrls,
        .createdAt = m_loadedFixture ? m_loadedFixture->createdAt : now(),
        .updatedAt = now(),
    };
    // An edited fixture keeps its id, which the update and the photo queue go by.
    if (m_loadedFixture) {
        built.id = m_loadedFixture->id;
    }
    return built;
}

// Checks the texts themselves, since `buildFixture()` would hide a bad quantity behind its
// fallback. Quantity and wattage must be above zero; height and custom length may be empty but not
// unreadable.
bool FixtureEditorController::validate()
{
    const std::optional<int> quantity = parseWhole(text(Text::quantity));
    const std::optional<double> watts = parseDecimal(text(Text::wattage));
    m_quantityInvalid = !quantity || *quantity <= 0;
    m_wattsInvalid = !watts || *watts <= 0;
    const auto unreadable
        = [this](Text field) { return !text(field).trimmed().isEmpty() && !parseDecimal(text(field)); };
    m_heightInvalid = unreadable(Text::mountingHeight);
    // Checked under the same condition as `buildFixture()` stores it, so an unreadable length the
    // record would leave out cannot block the save.
    m_lengthInvalid = m_form.fixtureType == FixtureType::stripLight
        && m_form.stripLightLength == StripLightLength::other && unreadable(Text::customStripLightLength);
    // The missing custom type is looked at only once the numbers pass; until then its error text
    // stays as it was.
    if (m_quantityInvalid || m_wattsInvalid || m_heightInvalid || m_lengthInvalid) {
        return false;
    }
    const bool otherTypeMissing
        = m_form.fixtureType == FixtureType::other && text(Text::customFixtureType).trimmed().isEmpty();
    m_otherTypeError = otherTypeMissing ? QStringLiteral("Required") : QString();
    return !otherTypeMissing;
}

QCoro::Task<> FixtureEditorController::save()
{
    // A stored fixture that could not be read has no form to save: it would be stored as a new one.
    if (m_loadState != LoadState::ready) {
        co_return;
    }
    // Built before the checks run, but `runSave()` writes it only if they pass. The callbacks
    // refer to this local, which lives in the coroutine until the awaited save is over.
    const Fixture fixture = buildFixture();
    // `m_loadedFixture` changes only after the commit: `writeAll()` still needs the old one to
    // find dropped photos, and after a rolled back insert the next attempt must insert again.
    auto saving = runSave([this] { return validate(); }, [this, &fixture] { writeAll(fixture); },
        [this, &fixture] { m_loadedFixture = fixture; });
    co_await saving;
}

// Runs inside the transaction of `runSave()`, so an exception from any step undoes the fixture,
// the queue entries stored in the database and the smart defaults together.
void FixtureEditorController::writeAll(const Fixture& fixture)
{
    if (m_loadedFixture) {
        // Another device may have deleted it since it was read: an update of no row would pass for a save.
        const std::optional<Fixture> current = m_deps.database->fixtureById(fixture.id);
        if (!current) {
            // This text ends up in the notice, after "Failed to save fixture: ".
            throw std::runtime_error("it is no longer stored on this device (deleted on another device?)");
        }
        // The form has no control for the pole link, and a pole saved meanwhile may have taken or released
        // the fixture: the link stays as stored.
        Fixture written = fixture;
        written.poleId = current->poleId;
        m_deps.fixtures->updateFixture(written);
    } else {
        m_deps.fixtures->insertFixture(fixture);
    }
    if (m_deps.photos) {
        // A photo taken out before its upload must not be linked into the cloud row afterwards.
        const auto photosOf = [](const Fixture& f) {
            return photoReferencesOf({f.fixturePhotoUrl, f.lampPhotoUrl}, f.photoUrls);
        };
        if (m_loadedFixture) {
            // Compares the photos as loaded with those now in the form: with A and B loaded and B
            // and C in the form, A is the dropped one.
            m_deps.photos->removeDropped(photosOf(*m_loadedFixture), photosOf(fixture));
        }
        // Only files on this device go to the upload queue; a stored reference is already in the cloud.
        const auto queue = [&](const std::optional<QString>& path, const char* assetType) {
            if (path && isLocalFilePath(*path)) {
                m_deps.photos->enqueue(
                    areaId(), fixture.id, QString::fromLatin1(assetType), *path, projectId());
            }
        };
        queue(fixture.fixturePhotoUrl, "fixture_photo");
        queue(fixture.lampPhotoUrl, "fixture_lamp");
        for (const QString& path : fixture.photoUrls) {
            queue(path, "fixture");
        }
    }
    const std::optional<double> height = parseDecimal(text(Text::mountingHeight));
    // The keys must match those in `applySmartDefaults()`. The choices are stored as indexes, so
    // reordering one of these enumerations would change what rows already stored mean.
    m_deps.templates->saveSmartDefaults(projectId(),
        {{QStringLiteral("voltage"), enumIndex(fixture.voltage)},
            {QStringLiteral("mountingHeight"), height ? QVariant(*height) : QVariant()},
            {QStringLiteral("mountingSurface"), enumIndex(fixture.mountingSurface)},
            {QStringLiteral("controlType"), enumIndex(fixture.controlType)},
            {QStringLiteral("colorTemperature"), enumIndex(fixture.colorTemperature)}});
}

// The form is not validated, so an unfinished one can become a template. The JSON written here is
// what `copySources()` reads back, but from the list fetched by `load()`, which this does not
// refresh.
void FixtureEditorController::saveAsTemplate()
{
    runSaveAsTemplate([this] {
        const Fixture fixture = buildFixture();
        const QString data = QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(fixture.toMap())).toJson(QJsonDocument::Compact));
        m_deps.templates->insertLocalFixtureTemplate(projectId(), fixture.displayTitle(), data);
    });
}

std::optional<QString> FixtureEditorController::labelPhoto(LabelCard card) const
{
    return card == LabelCard::fixture ? m_form.fixturePhotoUrl : m_form.lampPhotoUrl;
}

std::optional<QString> FixtureEditorController::partNumber(LabelCard card) const
{
    return card == LabelCard::fixture ? m_form.fixturePartNumber : m_form.lampPartNumber;
}

// A reading that found nothing counts as failed too, although the reader keeps the two apart.
bool FixtureEditorController::analysisFailed(LabelCard card) const
{
    const LabelReadingController::State state = reader(card).state();
    return state == LabelReadingController::State::failed
        || state == LabelReadingController::State::foundNothing;
}

// Returns a reference into `m_form`, so readings, typing and removal all write to the same field.
std::optional<QString>& FixtureEditorController::partNumberOf(LabelCard card)
{
    return card == LabelCard::fixture ? m_form.fixturePartNumber : m_form.lampPartNumber;
}

// The photo is in the form before the reading starts, so it stays attached if the reading fails.
// `path` is taken by value because the coroutine may outlast the caller's string.
QCoro::Task<> FixtureEditorController::setLabelPhoto(LabelCard card, QString path)
{
    (card == LabelCard::fixture ? m_form.fixturePhotoUrl : m_form.lampPhotoUrl) = path;
    auto run = reader(card).read(path);
    co_await run;
}

// Reads the file already stored once more; no new copy is made.
QCoro::Task<> FixtureEditorController::retryLabelAnalysis(LabelCard card)
{
    const std::optional<QString> path = labelPhoto(card);
    if (!path) {
        co_return;
    }
    auto run = reader(card).read(*path);
    co_await run;
}

// Returns none without a notice when the audit or area is missing, while a refusal by the photo
// folder is reported by `keptPhoto()`.
std::optional<QString> FixtureEditorController::storePhoto(const QString& sourceFile, int number)
{
    // A photo taken while the audit or the area could not be read has no folder to go to.
    if (!project() || !m_area) {
        return std::nullopt;
    }
    const QString room = text(Text::room).isEmpty() ? QStringLiteral("Room") : text(Text::room);
    // The short code comes from the form as it stands now; a later change of the fixture does not
    // touch photos already stored.
    return keptPhoto([&](PhotoFiles& files) {
        return files.saveAuditPhoto(
            m_area->name, buildFixture().shortCode(), number, project()->name, room, sourceFile);
    });
}

// Nothing in the form changes until the copy exists, so a refused file leaves the previous photo
// and part number in place.
QCoro::Task<> FixtureEditorController::takeLabelPhoto(LabelCard card, QString sourceFile)
{
    const std::optional<QString> stored = storePhoto(sourceFile, 1);
    if (!stored) {
        co_return;
    }
    auto reading = setLabelPhoto(card, *stored);
    co_await reading;
}

// Changes the form, not the folder: the file stays, and the next save reports the photo as dropped
// to the upload queue.
void FixtureEditorController::removeLabelPhoto(LabelCard card)
{
    (card == LabelCard::fixture ? m_form.fixturePhotoUrl : m_form.lampPhotoUrl).reset();
    partNumberOf(card).reset();
    reader(card).clear();
}

void FixtureEditorController::setPartNumber(LabelCard card, const QString& value)
{
    // An emptied field is stored as none, so it equals one that was never filled when
    // `hasUnsavedInput()` compares the forms.
    partNumberOf(card) = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    reader(card).typed();
}
