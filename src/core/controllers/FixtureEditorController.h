#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/controllers/EditorController.h"
#include "core/controllers/LabelReadingController.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Project.h"

// The fixture editor apart from its widgets: the form's texts and choices, what a new fixture starts
// with (the audit's smart defaults, the area's newest room), how a stored fixture fills the form, the
// copy sources, the two label photos with their analyses, the read-only rule, the save and the template.
// The form renders what this holds and forwards the auditor's input; changed() asks it to render again.
class FixtureEditorController : public EditorController
{
    Q_OBJECT

public:
    enum class Text {
        room,
        quantity,
        customFixtureType,
        lamps,
        customColorTemp,
        wattage,
        mountingHeight,
        fixtureFootprint,
        notes,
        customStripLightLength,
        customBaseType,
        diameter,
        customLampTechnology,
        customLampType,
        customMountingType,
        customMountingSurface,
        customControlType,
        customVoltage,
        customTrofferSubtype,
    };
    static constexpr int textCount = 19;

    enum class LoadState { loading, ready, failed };
    enum class LabelCard { fixture, lamp };

    // One row of the copy sheet: a recent fixture brings its room and quantity, a template does not.
    struct CopySource
    {
        QString title;
        Fixture fixture;
        bool includeRoomAndQuantity = false;
    };

    FixtureEditorController(QString projectId, QString areaId, std::optional<QString> fixtureId, bool isCloud,
        Dependencies dependencies, QObject* parent = nullptr);

    void load();
    void dispose() override;
    // The auditor changed something since the fixture was read (or the new one opened) that no save has
    // stored yet: leaving by a single key must ask first.
    bool hasUnsavedInput() const;

    LoadState loadState() const { return m_loadState; }
    QString loadError() const { return m_loadError; }
    bool isNew() const { return !m_loadedFixture.has_value(); }
    const std::optional<Fixture>& loadedFixture() const { return m_loadedFixture; }
    const std::optional<Area>& area() const { return m_area; }

    QString text(Text field) const { return m_texts.at(static_cast<size_t>(field)); }
    void setText(Text field, const QString& text);
    // Every choice, switch and list, and the photos and part numbers: read them from here.
    const Fixture& form() const { return m_form; }
    void updateForm(const std::function<void(Fixture&)>& change);
    // A lamp type brings the base that goes with it, over a base chosen before.
    void setLampType(LampType type);
    static LampBaseType defaultBaseForLampType(LampType type);
    // Copies a fixture's values into the form; never its notes, photos, part numbers, pole or identity.
    void applyFixture(const Fixture& fixture, bool includeRoomAndQuantity);

    const QStringList& roomNames() const { return m_roomNames; }
    const QList<Fixture>& recentFixtures() const { return m_recentFixtures; }
    // RECENT rows first, then TEMPLATES; a template whose data cannot be read is left out.
    QList<CopySource> copySources() const;
    // The copy action shows while the area has a fixture or the audit a template.
    bool canCopy() const { return !m_recentFixtures.isEmpty() || !m_fixtureTemplates.isEmpty(); }
    // The sheet's rows, or none while a sheet is already open. The rows are read when the editor opens,
    // so a template saved from it shows the next time the editor opens.
    std::optional<QList<CopySource>> openCopySheet();
    void copySheetClosed() { m_copySheetOpen = false; }
    bool isCopySheetOpen() const { return m_copySheetOpen; }
    void copyFrom(const CopySource& source) { applyFixture(source.fixture, source.includeRoomAndQuantity); }

    // The "More Options" block (surface, conduit, dimensions, notes) starts closed.
    bool showMoreOptions() const { return m_showMoreOptions; }
    void toggleMoreOptions();

    bool quantityInvalid() const { return m_quantityInvalid; }
    bool wattsInvalid() const { return m_wattsInvalid; }
    // A height, or a strip length the fixture keeps, typed but not a number: the save refuses it rather
    // than store none. Typing in the field clears the mark.
    bool heightInvalid() const { return m_heightInvalid; }
    bool lengthInvalid() const { return m_lengthInvalid; }
    // "Required" under "Other Type" after a save found it empty.
    QString otherTypeError() const { return m_otherTypeError; }
    // "Save as Template", "Save as New Template" or "Saved as Template".
    QString templateActionText() const;

    Fixture buildFixture() const;
    // Checks, refuses when read-only, writes the fixture, its photo uploads and the smart defaults in one
    // transaction, pushes a shared audit and says finished(true). A failed write rolls everything back
    // and says so in a notice; the form stays as it was.
    QCoro::Task<> save();
    void saveAsTemplate();

    // A taken or picked file is copied into the area's photo folder first, named after the room and the
    // fixture as entered; a refused file is reported and changes nothing, and nothing happens while the
    // audit or the area is not loaded.
    QCoro::Task<> takeLabelPhoto(LabelCard card, QString sourceFile);

    // Label photos: a new photo is analysed at once; a result is applied only while the card still holds
    // the photo it was read from.
    QCoro::Task<> setLabelPhoto(LabelCard card, QString path);
    QCoro::Task<> retryLabelAnalysis(LabelCard card);
    void removeLabelPhoto(LabelCard card);
    // An empty text removes the part number; anything else is kept exactly as typed.
    void setPartNumber(LabelCard card, const QString& text);
    std::optional<QString> labelPhoto(LabelCard card) const;
    std::optional<QString> partNumber(LabelCard card) const;
    bool isAnalyzing(LabelCard card) const { return reader(card).isReading(); }
    // The card offers a retry: the reading found no part number or failed.
    bool analysisFailed(LabelCard card) const;
    // Whether a label-reading service is set up; without one a label photo is only kept.
    bool canReadLabels() const { return reader(LabelCard::fixture).isSetUp(); }

protected:
    QStringList& formPhotos() override { return m_form.photoUrls; }
    // Named after the room and the fixture as entered, numbered `number`; none while the audit or the
    // area is not loaded.
    std::optional<QString> storePhoto(const QString& sourceFile, int number) override;

private:
    void applySmartDefaults();
    void fillFromStored(const Fixture& fixture);
    bool validate();
    void writeAll(const Fixture& fixture);
    LabelReadingController& reader(LabelCard card) const { return *m_readers.at(static_cast<size_t>(card)); }
    std::optional<QString>& partNumberOf(LabelCard card);
    void setText(Text field, const QString& text, bool edited);

    std::optional<QString> m_requestedFixtureId;
    Dependencies m_deps;

    LoadState m_loadState = LoadState::loading;
    QString m_loadError;
    std::optional<Fixture> m_loadedFixture;
    std::optional<Area> m_area;
    QList<Fixture> m_recentFixtures;
    QList<QVariantMap> m_fixtureTemplates;
    QStringList m_roomNames;

    std::array<QString, textCount> m_texts{};
    Fixture m_form;
    // Each label card's photo, read with up to ten attempts.
    std::array<LabelReadingController*, 2> m_readers{};
    // What the form held once it was read: what the auditor entered differs from it.
    std::array<QString, textCount> m_textsAsRead{};
    Fixture m_formAsRead;
    bool m_quantityInvalid = false;
    bool m_wattsInvalid = false;
    bool m_heightInvalid = false;
    bool m_lengthInvalid = false;
    QString m_otherTypeError;
    bool m_copySheetOpen = false;
    bool m_showMoreOptions = false;
};
