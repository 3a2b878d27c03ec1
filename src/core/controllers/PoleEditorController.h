#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/controllers/EditorController.h"
#include "core/controllers/LabelReadingController.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"

class PoleFloodRepository;
class PoleRepository;

// The pole editor apart from its widgets: the form's texts and choices, the floods and the fixtures
// assigned to the pole, how a stored pole fills them, the read-only rule, the save and the template.
// The form renders what this holds and forwards the auditor's input; changed() asks it to render
// again. Reads and writes are local and immediate; only the push of a shared audit is awaited.
class PoleEditorController : public EditorController
{
    Q_OBJECT

public:
    // The form's text fields. diameter and customLamps have no field: they carry a stored value
    // through to the save.
    enum class Text {
        spaceName,
        quantity,
        height,
        mountingHeight,
        circumference,
        width,
        dimensions,
        diameter,
        bottomCircumference,
        topCircumference,
        boltCircle,
        headsPerPole,
        wattage,
        lamps,
        customLamps,
        fixtureFootprint,
        fixturePartNumber,
        baseHeight,
        otherDamage,
        notes,
        customMaterial,
        customColor,
        customShape,
        customMountingOption,
        customFixtureType,
        customVoltage,
        customColorTemp,
        customLampType,
        customLampBase,
        customControlType,
        customConduitType,
        customBaseType,
    };
    static constexpr int textCount = 32;

    enum class LoadState { loading, ready, notFound, failed };
    using LabelReading = LabelReadingController::State;

    // The editors' services, and the pole's and its floods' repositories.
    struct Dependencies : EditorController::Dependencies
    {
        std::shared_ptr<PoleRepository> poles{};
        std::shared_ptr<PoleFloodRepository> floods{};
    };

    PoleEditorController(QString projectId, QString areaId, std::optional<QString> poleId, bool isCloud,
        Dependencies dependencies, QObject* parent = nullptr);

    // Reads the settings, the audit, the area's space names and fixtures and, for an existing pole, the
    // pole and its floods. A failure stops the load: a new pole keeps its defaults, an existing one
    // shows loadError().
    void load();
    // Reads the pole's fixtures again (after a fixture editor saved): the cards show the fixtures as
    // stored, and the assignment made here and not saved yet stays as it is.
    void loadAreaFixtures();
    // The auditor changed something since the pole was read (or the new pole opened) that no save has
    // stored yet: leaving by a single key must ask first.
    bool hasUnsavedInput() const;

    void dispose() override;

    LoadState loadState() const { return m_loadState; }
    QString loadError() const { return m_loadError; }
    bool isNew() const { return !m_loadedPole.has_value(); }
    // The pole's id: the one asked for or loaded; none for a new pole.
    std::optional<QString> poleId() const;

    // Texts as the fields show them.
    QString text(Text field) const { return m_texts.at(static_cast<size_t>(field)); }
    // The auditor typed: the form is no longer the template just saved.
    void setText(Text field, const QString& text);
    // Every choice, switch and list of the form, and the photos: read them from here.
    const Pole& form() const { return m_form; }
    // One change of a choice, switch or list: the form is no longer the template just saved.
    void updateForm(const std::function<void(Pole&)>& change);

    const QStringList& spaceNames() const { return m_spaceNames; }
    // The space names offered for the typed text, ignoring case, newest first; all while it is empty.
    QStringList spaceNameOptions(const QString& typed) const;

    // Floods, each addressed by its id so that a row never edits its neighbour.
    const QList<PoleFlood>& floods() const { return m_floods; }
    void addFlood();
    void duplicateFlood(const QString& floodId);
    void removeFlood(const QString& floodId);
    void changeFlood(const PoleFlood& flood);

    const QList<Fixture>& assignedFixtures() const { return m_assigned; }
    // The area's fixtures that are free or already on this pole, in the area's order, read as the
    // assign sheet opens.
    QList<Fixture> assignmentCandidates() const;
    void setAssignedFixtures(const QList<Fixture>& fixtures);
    void unassignFixture(const QString& fixtureId);

    // Photos of the first section; none of them reaches the database before a save. A taken or picked file
    // is first copied into the photo folder; a file refused there is reported and changes nothing.
    QCoro::Task<> takePoleLabelPhoto(QString sourceFile);
    // The label photo is this file of the photo folder: it is read once for its part number, and the answer
    // is applied only while the card still holds this photo and the editor is open.
    QCoro::Task<> onPoleLabelPhoto(QString path);
    LabelReading labelReading() const { return m_labelReader->state(); }
    bool isAnalyzingLabel() const { return m_labelReader->isReading(); }
    // Whether a label-reading service is set up; without one a label photo is only kept.
    bool canReadLabels() const { return m_labelReader->isSetUp(); }
    // Clears the photo and its part number; the file stays on disk.
    void removePoleLabelPhoto();
    // An empty text removes the part number; anything else is kept exactly as typed.
    void setPolePartNumber(const QString& text);

    // The field's validation message after the last save; empty when it passed.
    QString error(Text field) const { return m_errors.at(static_cast<size_t>(field)); }
    bool validate();

    Pole buildPole() const;
    // Validates, refuses when read-only, writes everything in one transaction, pushes a shared audit and
    // says finished(true). A failed write rolls everything back and says saveFailed; the form stays.
    QCoro::Task<> save();
    void saveAsTemplate();
    // "Aluminum 25ft".
    QString templateName() const;

protected:
    QStringList& formPhotos() override { return m_form.photoUrls; }
    // Every photo of the pole goes to the one pole folder, whatever its number.
    std::optional<QString> storePhoto(const QString& sourceFile, int number) override;

private:
    struct Entered
    {
        std::array<QString, textCount> texts;
        Pole form;
        QList<PoleFlood> floods;
        QStringList assigned;
        bool operator==(const Entered&) const = default;
    };
    Entered entered() const;

    // The area's fixtures and this pole's among them; load() reads them once, after the pole, and tells
    // the form once at its end.
    void readAreaFixtures();
    void fill(const Pole& pole);
    void writeAll(const Pole& pole);
    void saveFixtureAssignments(const QString& poleId);
    void saveFloods(const QString& poleId);
    void queuePhotos(const Pole& pole);
    PoleFlood newFlood() const;

    std::optional<QString> m_requestedPoleId;
    Dependencies m_deps;

    LoadState m_loadState = LoadState::ready;
    QString m_loadError;
    std::optional<Pole> m_loadedPole;

    std::array<QString, textCount> m_texts;
    Pole m_form;
    QList<PoleFlood> m_floods;
    QStringList m_spaceNames;
    QList<Fixture> m_assigned;
    std::array<QString, textCount> m_errors;
    // What the form held once it was read: what the auditor entered differs from it.
    Entered m_asRead;

    // The "Pole ID#" photo, read once with the pole instruction.
    LabelReadingController* m_labelReader = nullptr;
};
