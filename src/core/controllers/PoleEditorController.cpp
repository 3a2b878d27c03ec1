/*
 * Holds a pole form as texts plus a Pole of choices, a list of floods and a list of assigned
 * fixtures, and turns them back into stored rows. load() fills these through fill() and ends by
 * taking a snapshot with entered(), against which hasUnsavedInput() compares. Edits stay out of
 * the database until save() builds a Pole from the form, has it validated and lets writeAll()
 * write the pole, its fixture links, its floods and the photo queue in that order. Whether
 * m_loadedPole is set decides between update and insert. load() must come before editing, since it
 * overwrites what the form holds.
 */
#include "core/controllers/PoleEditorController.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include <exception>
#include <stdexcept>

#include "core/database/DatabaseService.h"
#include "core/photos/PhotoFiles.h"
#include "core/records/EditorRules.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/repositories/PoleRepository.h"
#include "core/repositories/TemplateRepository.h"
#include "core/services/ImageAnalysisService.h"
#include "model/PhotoReferences.h"
#include "model/TemplateData.h"

Q_LOGGING_CATEGORY(lcPoleEditor, "vorda.poleeditor")

namespace {

using Text = PoleEditorController::Text;

// These texts may be left empty, but one that is filled in must read as a number or validate()
// refuses the save. A decimal field added to the form belongs here too, since buildPole() stores
// an unreadable text as no value.
constexpr Text decimalFields[]
    = {Text::height, Text::mountingHeight, Text::width, Text::wattage, Text::baseHeight};
constexpr Text wholeFields[] = {Text::headsPerPole, Text::lamps};

} // namespace

PoleEditorController::PoleEditorController(QString projectId, QString areaId, std::optional<QString> poleId,
    bool isCloud, Dependencies dependencies, QObject* parent)
    : EditorController(
        QStringLiteral("pole"), std::move(projectId), std::move(areaId), isCloud, dependencies, parent)
    , m_requestedPoleId(std::move(poleId))
    , m_deps(std::move(dependencies))
{
    // A new pole starts with the same figures that buildPole() falls back to. The cast works as an
    // index because m_texts has one slot for each Text value; a new enumerator needs textCount
    // raised with it.
    m_texts[static_cast<size_t>(Text::quantity)] = QStringLiteral("1");
    m_texts[static_cast<size_t>(Text::headsPerPole)] = QStringLiteral("1");
    m_texts[static_cast<size_t>(Text::lamps)] = QStringLiteral("1");
    // The parameter areaId hides the method and was already moved from for the base class, so the
    // id is asked back from there.
    m_form.areaId = EditorController::areaId();
    m_labelReader
        = new LabelReadingController(m_deps.analysis, &ImageAnalysisService::analyzePoleImage, this);
    // This connection is how a part number reaches the form; onPoleLabelPhoto() itself never sees
    // it. An empty optional clears the previous number.
    connect(m_labelReader, &LabelReadingController::partNumberRead, this,
        [this](const QString&, const std::optional<QString>& number) { m_form.polePartNumber = number; });
    connect(m_labelReader, &LabelReadingController::changed, this, &PoleEditorController::changed);
    if (m_requestedPoleId) {
        m_loadState = LoadState::loading;
    }
}

void PoleEditorController::dispose()
{
    EditorController::dispose();
    m_labelReader->close();
}

std::optional<QString> PoleEditorController::poleId() const
{
    // For a new pole there is no id here until a save has set m_loadedPole, so the methods that
    // run inside the save take the id as a parameter instead.
    if (m_requestedPoleId) {
        return m_requestedPoleId;
    }
    return m_loadedPole ? std::optional<QString>(m_loadedPole->id) : std::nullopt;
}

void PoleEditorController::load()
{
    loadAccess();
    try {
        m_spaceNames = fieldTexts(m_deps.database->recentSpaceNames(areaId()));
        const std::optional<QString> newest = m_deps.database->lastSpaceNameOfArea(areaId());
        if (!m_requestedPoleId) {
            readAreaFixtures();
            if (newest && !newest->isEmpty()) {
                m_texts[static_cast<size_t>(Text::spaceName)] = fieldText(*newest);
            }
            m_asRead = entered();
            Q_EMIT changed();
            return;
        }
        const std::optional<Pole> pole = m_deps.database->poleById(*m_requestedPoleId);
        if (!pole) {
            m_loadState = LoadState::notFound;
            m_asRead = entered();
            Q_EMIT changed();
            return;
        }
        m_loadedPole = pole;
        fill(*pole);
        const QList<PoleFlood> stored = m_deps.database->floodsOfPole(pole->id);
        // fill() has already made floods from the pole's own settings, and they give way to stored
        // rows. With floodsPerPole 2 and no rows the two made ones stay; with 2 and three rows the
        // three rows win; with 0 and no rows the list is empty.
        if (!stored.isEmpty() || pole->floodsPerPole <= 0) {
            m_floods = stored;
        }
        // Passed through fieldText() like the form's other texts, and before the snapshot below,
        // so that a difference made by the conversion is not taken for the auditor's.
        for (PoleFlood& flood : m_floods)
            if (flood.customVoltage)
                flood.customVoltage = fieldText(*flood.customVoltage);
        readAreaFixtures();
        m_loadState = LoadState::ready;
    } catch (const std::exception& error) {
        qCWarning(lcPoleEditor) << "[PoleEditor] Load failed:" << error.what();
        if (m_requestedPoleId) {
            // Defaults under "Edit Pole" would let a save replace what is stored with them.
            m_loadState = LoadState::failed;
            m_loadError = QString::fromUtf8(error.what());
        }
    }
    m_asRead = entered();
    Q_EMIT changed();
}

void PoleEditorController::loadAreaFixtures()
{
    QStringList kept;
    for (const Fixture& fixture : std::as_const(m_assigned)) {
        kept.append(fixture.id);
    }
    // The cards take the fixtures as now stored, but which of them are on this pole is still the
    // auditor's unsaved choice; a fixture deleted meanwhile drops out.
    const QList<Fixture> stored
        = m_deps.database->fixturesOfPoleOrAmong(areaId(), poleId().value_or(QString()), kept);
    QList<Fixture> assigned;
    // Walking the kept ids rather than the query result keeps the order of the cards and leaves
    // out fixtures that are stored on the pole but were unassigned here. With C, A kept and A, B,
    // C stored, the result is C, A.
    for (const QString& id : std::as_const(kept)) {
        for (const Fixture& fixture : stored) {
            if (fixture.id == id) {
                assigned.append(fixture);
            }
        }
    }
    m_assigned = assigned;
    Q_EMIT changed();
}

PoleEditorController::Entered PoleEditorController::entered() const
{
    Entered now{.texts = m_texts, .form = m_form, .floods = m_floods, .assigned = {}};
    for (const Fixture& fixture : m_assigned) {
        // Ids alone are compared, so a fixture edited and read again does not look like a changed
        // assignment, while a different order does.
        now.assigned.append(fixture.id);
    }
    return now;
}

bool PoleEditorController::hasUnsavedInput() const
{
    // Only a ready form can hold unsaved input. The comparison is by value, not by a flag: a
    // height changed from 25 to 256 and back to 25 counts as no change.
    return m_loadState == LoadState::ready && !isCommitted() && entered() != m_asRead;
}

void PoleEditorController::readAreaFixtures()
{
    // The pole's own fixtures alone: the rest of a large area is read when the assign sheet opens.
    m_assigned.clear();
    if (const std::optional<QString> id = poleId()) {
        m_assigned = m_deps.database->fixturesOfPoleOrAmong(areaId(), *id, {});
    }
}

void PoleEditorController::fill(const Pole& pole)
{
    // The whole pole is copied, including the values also shown as texts. From here on the texts
    // are what gets edited, and buildPole() reads those instead of their copies in m_form.
    m_form = pole;
    auto set = [this](Text field, const QString& value) {
        m_texts[static_cast<size_t>(field)] = fieldText(value);
    };
    auto setOptional
        = [&set](Text field, const std::optional<QString>& value) { set(field, value.value_or(QString())); };
    set(Text::spaceName, pole.spaceName);
    set(Text::quantity, QString::number(pole.quantity));
    set(Text::height, decimalText(pole.height));
    set(Text::mountingHeight, decimalText(pole.fixtureMountingHeight));
    // The one stored dimensions value fills both circumference and dimensions. buildPole() writes
    // back the one that fits the shape, circumference for a round pole and dimensions otherwise,
    // so switching the shape keeps a stored text that was not edited.
    setOptional(Text::circumference, pole.dimensions);
    set(Text::width, decimalText(pole.width));
    setOptional(Text::dimensions, pole.dimensions);
    set(Text::diameter, decimalText(pole.diameter));
    setOptional(Text::bottomCircumference, pole.bottomCircumference);
    setOptional(Text::topCircumference, pole.topCircumference);
    setOptional(Text::boltCircle, pole.boltCircle);
    set(Text::headsPerPole, QString::number(pole.headsPerPole));
    set(Text::wattage, decimalText(pole.headWattage));
    set(Text::lamps, QString::number(pole.headLampsPerFixture));
    setOptional(Text::customLamps, pole.customHeadLampsPerFixture);
    setOptional(Text::fixtureFootprint, pole.headFixtureFootprint);
    setOptional(Text::fixturePartNumber, pole.headFixturePartNumber);
    set(Text::baseHeight, decimalText(pole.baseHeight));
    setOptional(Text::otherDamage, pole.otherDamageDescription);
    setOptional(Text::notes, pole.notes);
    setOptional(Text::customMaterial, pole.customMaterial);
    setOptional(Text::customColor, pole.customColor);
    setOptional(Text::customShape, pole.customShape);
    setOptional(Text::customMountingOption, pole.customPoleMountingOption);
    setOptional(Text::customFixtureType, pole.customHeadFixtureType);
    setOptional(Text::customVoltage, pole.customHeadVoltage);
    setOptional(Text::customColorTemp, pole.customHeadColorTemp);
    setOptional(Text::customLampType, pole.customHeadLampType);
    setOptional(Text::customLampBase, pole.customHeadLampBase);
    setOptional(Text::customControlType, pole.customHeadControlType);
    setOptional(Text::customConduitType, pole.customHeadConduitType);
    setOptional(Text::customBaseType, pole.customBaseType);

    // A pole made from a template, copied, or written by another device has its floods only as these
    // settings: they become floods, or a save would write floodsPerPole 0 and lose them.
    m_floods.clear();
    // A count of 3 yields three floods with the same settings; zero or a negative count yields
    // none. load() keeps them only when no rows are stored, so saveFloods() inserts them.
    for (int i = 0; i < pole.floodsPerPole; ++i) {
        m_floods.append(PoleFlood{.poleId = pole.id,
            .technology = pole.floodTechnology,
            .voltage = pole.floodVoltage,
            .customVoltage = pole.customFloodVoltage,
            .wattage = pole.floodWattage,
            .colorTemp = pole.floodColorTemp,
            .customColorTemp = pole.customFloodColorTemp,
            .createdAt = now(),
            .updatedAt = now()});
    }
}

void PoleEditorController::setText(Text field, const QString& text)
{
    if (m_texts[static_cast<size_t>(field)] == text) {
        return;
    }
    m_texts[static_cast<size_t>(field)] = text;
    // Asked before the flag is cleared, since afterwards there would be no telling that the form
    // has to be drawn again.
    const bool wasTemplate = savedAsTemplate();
    clearTemplateFlag();
    // Each keystroke need not redraw the form, only a change that shows.
    if (wasTemplate) {
        Q_EMIT changed();
    }
}

void PoleEditorController::updateForm(const std::function<void(Pole&)>& change)
{
    // The callback edits m_form in place and nothing is compared, so changed() goes out even when
    // no value differs. Values kept in m_texts must go through setText() instead, since
    // buildPole() ignores their copies in m_form.
    change(m_form);
    clearTemplateFlag();
    Q_EMIT changed();
}

QStringList PoleEditorController::spaceNameOptions(const QString& typed) const
{
    if (typed.isEmpty()) {
        return m_spaceNames;
    }
    QStringList out;
    for (const QString& name : m_spaceNames) {
        if (name.contains(typed, Qt::CaseInsensitive)) {
            out.append(name);
        }
    }
    return out;
}

PoleFlood PoleEditorController::newFlood() const
{
    // The pole id is empty for a pole not saved yet; saveFloods() puts in the real one.
    return PoleFlood{.poleId = poleId().value_or(QString()), .createdAt = now(), .updatedAt = now()};
}

void PoleEditorController::addFlood()
{
    m_floods.append(newFlood());
    Q_EMIT changed();
}

void PoleEditorController::duplicateFlood(const QString& floodId)
{
    for (qsizetype i = 0; i < m_floods.size(); ++i) {
        if (m_floods[i].id == floodId) {
            // Starts from newFlood() so that the copy does not take over the id of its source, by
            // which a row is addressed. A setting added to PoleFlood has to be copied here by
            // hand.
            PoleFlood copy = newFlood();
            const PoleFlood& source = m_floods[i];
            copy.technology = source.technology;
            copy.voltage = source.voltage;
            copy.customVoltage = source.customVoltage;
            copy.wattage = source.wattage;
            copy.colorTemp = source.colorTemp;
            copy.customColorTemp = source.customColorTemp;
            copy.notes = source.notes;
            // Floods are read back oldest first (ties in the order written): with the time of its source the
            // copy keeps its place after it, where a time of its own would move it to the end on reopening.
            copy.createdAt = source.createdAt;
            // source refers into m_floods and inserting may move the elements, so everything is
            // read from it before this.
            m_floods.insert(i + 1, copy);
            Q_EMIT changed();
            return;
        }
    }
}

void PoleEditorController::removeFlood(const QString& floodId)
{
    if (m_floods.removeIf([&floodId](const PoleFlood& f) { return f.id == floodId; }) > 0) {
        Q_EMIT changed();
    }
}

void PoleEditorController::changeFlood(const PoleFlood& flood)
{
    for (PoleFlood& existing : m_floods) {
        if (existing.id == flood.id) {
            // The whole flood is replaced, so the caller passes a complete one with its id
            // unchanged; an id that is no longer in the list is ignored.
            existing = flood;
            Q_EMIT changed();
            return;
        }
    }
}

QList<Fixture> PoleEditorController::assignmentCandidates() const
{
    // Goes by the stored assignment, so a fixture taken off the pole here but not saved yet is
    // still offered.
    return m_deps.database->assignableFixturesOfArea(areaId(), poleId());
}

void PoleEditorController::setAssignedFixtures(const QList<Fixture>& fixtures)
{
    m_assigned = fixtures;
    Q_EMIT changed();
}

void PoleEditorController::unassignFixture(const QString& fixtureId)
{
    if (m_assigned.removeIf([&fixtureId](const Fixture& f) { return f.id == fixtureId; }) > 0) {
        Q_EMIT changed();
    }
}

QCoro::Task<> PoleEditorController::takePoleLabelPhoto(QString sourceFile)
{
    const std::optional<QString> stored = storePhoto(sourceFile, 1);
    if (!stored) {
        // Nothing in the form has been touched yet, so a refused file leaves the earlier photo and
        // part number in place.
        co_return;
    }
    auto reading = onPoleLabelPhoto(*stored);
    co_await reading;
}

QCoro::Task<> PoleEditorController::onPoleLabelPhoto(QString path)
{
    // Set before the reading begins, so the photo stays in the form even if no number can be read
    // from it.
    m_form.polePhotoUrl = path;
    auto reading = m_labelReader->read(path);
    co_await reading;
}

void PoleEditorController::removePoleLabelPhoto()
{
    m_form.polePhotoUrl.reset();
    m_form.polePartNumber.reset();
    // Cleared last, so that a changed() sent by the reader finds the photo and the number already
    // gone.
    m_labelReader->clear();
}

void PoleEditorController::setPolePartNumber(const QString& text)
{
    m_form.polePartNumber = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    m_labelReader->typed();
}

std::optional<QString> PoleEditorController::storePhoto(const QString& sourceFile, int /*number*/)
{
    return keptPhoto([&sourceFile](PhotoFiles& files) { return files.savePolePhoto(sourceFile); });
}

bool PoleEditorController::validate()
{
    m_errors = {};
    auto fail
        = [this](Text field, const QString& message) { m_errors[static_cast<size_t>(field)] = message; };
    if (text(Text::spaceName).trimmed().isEmpty()) {
        fail(Text::spaceName, QStringLiteral("Required"));
    }
    // Unlike the other whole numbers, quantity may not be left out: a text that does not read
    // fails, and so does 0.
    const std::optional<int> quantity = parseWhole(text(Text::quantity));
    if (!quantity || *quantity < 1) {
        fail(Text::quantity, QStringLiteral("Min 1"));
    }
    // A number that does not read would be stored as nothing: the auditor's figure would be lost unseen.
    for (Text field : decimalFields) {
        // buildPole() stores the width for a square pole only, so a bad text left in it must not
        // block the save of another shape.
        if (field == Text::width && m_form.shape != PoleShape::square) {
            continue;
        }
        if (!text(field).trimmed().isEmpty() && !parseDecimal(text(field))) {
            fail(field, QStringLiteral("Enter a number"));
        }
    }
    for (Text field : wholeFields) {
        if (!text(field).trimmed().isEmpty() && !parseWhole(text(field))) {
            fail(field, QStringLiteral("Enter a whole number"));
        }
    }
    return std::all_of(m_errors.begin(), m_errors.end(), [](const QString& e) { return e.isEmpty(); });
}

Pole PoleEditorController::buildPole() const
{
    const Pole& f = m_form;
    // The pole row repeats the settings of the first flood only. Floods of 150 and 100 watts give
    // floodsPerPole 2 and floodWattage 150; with no floods the count is 0 and fixed defaults are
    // written.
    const PoleFlood* first = m_floods.isEmpty() ? nullptr : &m_floods.first();
    // Texts come from m_texts; choices, switches and photos come from m_form. Diameter is kept for
    // a round pole and width for a square one, so a figure left from another shape is dropped.
    // hasOtherDamage is derived from whether its text is filled in, and the custom mounting text
    // is stored only while the other option is among those chosen. A new pole takes its id from
    // m_form, so building it twice does not make two poles.
    Pole p{
        .id = m_loadedPole ? m_loadedPole->id : m_form.id,
        .areaId = areaId(),
        .spaceName = text(Text::spaceName).trimmed(),
        .material = f.material,
        .customMaterial = customRule(f.material, text(Text::customMaterial)),
        .color = f.color,
        .customColor = customRule(f.color, text(Text::customColor)),
        .shape = f.shape,
        .customShape = customRule(f.shape, text(Text::customShape)),
        .diameter = f.shape == PoleShape::round ? parseDecimal(text(Text::diameter)) : std::nullopt,
        .width = f.shape == PoleShape::square ? parseDecimal(text(Text::width)) : std::nullopt,
        .height = parseDecimal(text(Text::height)),
        .fixtureMountingHeight = parseDecimal(text(Text::mountingHeight)),
        .dimensions
        = trimmedOrNone(text(f.shape == PoleShape::round ? Text::circumference : Text::dimensions)),
        .isTapered = f.isTapered,
        .bottomCircumference = trimmedOrNone(text(Text::bottomCircumference)),
        .topCircumference = trimmedOrNone(text(Text::topCircumference)),
        .boltCircle = trimmedOrNone(text(Text::boltCircle)),
        .headsPerPole = parseWhole(text(Text::headsPerPole)).value_or(1),
        .headTechnology = f.headTechnology,
        .headVoltage = f.headVoltage,
        .customHeadVoltage = customRule(f.headVoltage, text(Text::customVoltage)),
        .headWattage = parseDecimal(text(Text::wattage)),
        .headColorTemp = f.headColorTemp,
        .customHeadColorTemp = customRule(f.headColorTemp, text(Text::customColorTemp)),
        .headFixtureType = f.headFixtureType,
        .customHeadFixtureType = customRule(f.headFixtureType, text(Text::customFixtureType)),
        .headLampType = f.headLampType,
        .customHeadLampType = customRule(f.headLampType, text(Text::customLampType)),
        .headLampBase = f.headLampBase,
        .customHeadLampBase = customRule(f.headLampBase, text(Text::customLampBase)),
        .headLampsPerFixture = parseWhole(text(Text::lamps)).value_or(1),
        .customHeadLampsPerFixture = trimmedOrNone(text(Text::customLamps)),
        .headControlType = f.headControlType,
        .customHeadControlType = customRule(f.headControlType, text(Text::customControlType)),
        .headSensors = f.headSensors,
        .headConduitType = f.headConduitType,
        .customHeadConduitType = customRule(f.headConduitType, text(Text::customConduitType)),
        .headHasEmergency = f.headHasEmergency,
        .headFixtureFootprint = trimmedOrNone(text(Text::fixtureFootprint)),
        .headFixturePartNumber = trimmedOrNone(text(Text::fixturePartNumber)),
        .headFixturePhotoUrl = f.headFixturePhotoUrl,
        .poleMountingOptions = f.poleMountingOptions,
        .customPoleMountingOption = f.poleMountingOptions.contains(PoleMountingOption::other)
            ? trimmedOrNone(text(Text::customMountingOption))
            : std::nullopt,
        .floodsPerPole = static_cast<int>(m_floods.size()),
        .floodTechnology = first ? first->technology : PoleLightTechnology::led,
        .floodVoltage = first ? first->voltage : PoleVoltage::v277,
        .customFloodVoltage = first ? first->customVoltage : std::nullopt,
        .floodWattage = first ? first->wattage : std::nullopt,
        .floodColorTemp = first ? first->colorTemp : ColorTemperature::k4000,
        .customFloodColorTemp = first ? first->customColorTemp : std::nullopt,
        .baseType = f.baseType,
        .customBaseType = customRule(f.baseType, text(Text::customBaseType)),
        .baseHeight = parseDecimal(text(Text::baseHeight)),
        .hasCorrosion = f.hasCorrosion,
        .missingHandholeCover = f.missingHandholeCover,
        .missingBaseCover = f.missingBaseCover,
        .hasOtherDamage = !text(Text::otherDamage).trimmed().isEmpty(),
        .otherDamageDescription = trimmedOrNone(text(Text::otherDamage)),
        .hasPhotocell = f.hasPhotocell,
        .photocellIndividual = f.photocellIndividual,
        .quantity = parseWhole(text(Text::quantity)).value_or(1),
        .notes = trimmedOrNone(text(Text::notes)),
        .polePhotoUrl = f.polePhotoUrl,
        .lampPhotoUrl = f.lampPhotoUrl,
        .polePartNumber = f.polePartNumber,
        .lampPartNumber = f.lampPartNumber,
        .photoUrls = f.photoUrls,
        .createdAt = m_loadedPole ? m_loadedPole->createdAt : now(),
        .updatedAt = now(),
    };
    return p;
}

QCoro::Task<> PoleEditorController::save()
{
    // The callbacks hold this object by reference, so it has to live in the coroutine's frame
    // until the awaited task has ended. The same object is written and then remembered, so
    // m_loadedPole matches what was stored.
    const Pole pole = buildPole();
    // m_loadedPole is replaced only in the last callback, since writeAll() still needs the earlier
    // pole to tell an update from an insert and to find dropped photos.
    auto saving = runSave([this] { return validate(); }, [this, &pole] { writeAll(pole); },
        [this, &pole] { m_loadedPole = pole; });
    co_await saving;
}

void PoleEditorController::writeAll(const Pole& pole)
{
    if (m_loadedPole) {
        // Another device may have deleted it since it was read: an update of no row would pass for a save.
        if (!m_deps.database->poleById(pole.id)) {
            // Thrown before the first write of this method, so no fixture or flood is changed for
            // a pole that is gone.
            throw std::runtime_error("it is no longer stored on this device (deleted on another device?)");
        }
        m_deps.poles->updatePole(pole);
    } else {
        m_deps.poles->insertPole(pole);
    }
    saveFixtureAssignments(pole.id);
    saveFloods(pole.id);
    queuePhotos(pole);
}

void PoleEditorController::saveFixtureAssignments(const QString& poleId)
{
    QSet<QString> assigned;
    for (const Fixture& fixture : std::as_const(m_assigned)) {
        assigned.insert(fixture.id);
    }
    // Read again: a live change may have moved fixtures since the editor opened. Only the fixtures on
    // the pole and those chosen for it can change.
    for (const Fixture& fixture :
        m_deps.database->fixturesOfPoleOrAmong(areaId(), poleId, assigned.values())) {
        // With A and B stored on the pole and B and C chosen, A is taken off, B is not written at
        // all and C is put on. A free fixture has no poleId, which differs from any id, so it is
        // assigned like one from another pole.
        const bool wanted = assigned.contains(fixture.id);
        if (wanted && fixture.poleId != poleId) {
            m_deps.fixtures->updateFixture(fixture.copyWith(now(), poleId));
        } else if (!wanted && fixture.poleId == poleId) {
            m_deps.fixtures->updateFixture(fixture.copyWith(now(), std::nullopt, true));
        }
    }
}

void PoleEditorController::saveFloods(const QString& poleId)
{
    // Rows are matched with the form by id: with F1 and F2 stored and F2 and F3 in the form, F1 is
    // deleted, F2 updated and F3 inserted.
    QSet<QString> kept;
    for (const PoleFlood& flood : std::as_const(m_floods)) {
        kept.insert(flood.id);
    }
    QSet<QString> stored;
    for (const PoleFlood& flood : m_deps.database->floodsOfPole(poleId)) {
        stored.insert(flood.id);
        if (!kept.contains(flood.id)) {
            m_deps.floods->deleteFlood(flood.id);
        }
    }
    // Written in list order, since floods with the same createdAt are read back in the order
    // written, and a duplicate shares that time with its source.
    for (const PoleFlood& flood : std::as_const(m_floods)) {
        PoleFlood copy = flood;
        // Floods added to a new pole carry an empty pole id up to here.
        copy.poleId = poleId;
        copy.updatedAt = now();
        if (stored.contains(flood.id)) {
            m_deps.floods->updateFlood(copy);
        } else {
            m_deps.floods->insertFlood(copy);
        }
    }
}

void PoleEditorController::queuePhotos(const Pole& pole)
{
    // The queue is optional; without it the photo references are still stored in the pole row,
    // which is already written.
    if (!m_deps.photos) {
        return;
    }
    // A photo taken out before its upload must not be linked into the cloud row afterwards.
    const auto photosOf = [](const Pole& p) {
        return photoReferencesOf({p.polePhotoUrl, p.lampPhotoUrl}, p.photoUrls);
    };
    // This is still the pole as it was before the save, so the difference is what the auditor took
    // out. A new pole has nothing to compare with.
    if (m_loadedPole) {
        m_deps.photos->removeDropped(photosOf(*m_loadedPole), photosOf(pole));
    }
    // Only files on this device go to the upload queue; a stored cloud reference is uploaded already.
    const auto queue = [&](const QString& reference, const QString& assetType) {
        if (isLocalFilePath(reference)) {
            m_deps.photos->enqueue(areaId(), pole.id, assetType, reference, projectId());
        }
    };
    if (pole.polePhotoUrl) {
        queue(*pole.polePhotoUrl, QStringLiteral("pole_photo"));
    }
    if (pole.lampPhotoUrl) {
        queue(*pole.lampPhotoUrl, QStringLiteral("pole_lamp"));
    }
    for (const QString& path : pole.photoUrls) {
        queue(path, QStringLiteral("pole"));
    }
}

QString PoleEditorController::templateName() const
{
    // The height comes from the text field because m_form still holds the value as loaded.
    return Pole::materialLabel(m_form.material) + QLatin1Char(' ') + text(Text::height)
        + QStringLiteral("ft");
}

void PoleEditorController::saveAsTemplate()
{
    runSaveAsTemplate([this] {
        // The template takes the form as it stands, saved or not. The floods are passed along
        // because the Pole carries only the settings of the first one.
        m_deps.templates->insertLocalPoleTemplate(
            projectId(), templateName(), templateDataOf(buildPole(), m_floods));
    });
}
