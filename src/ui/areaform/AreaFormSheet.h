#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/controllers/AreaFormController.h"
#include "ui/photos/PhotoSourceSheet.h"
#include "ui/photos/PhotoTile.h"

class CircularProgressIndicator;
class PhotoFiles;
class PlainLabel;
class ProviderContainer;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class SegmentedChoice;
class TintedBox;

// The area form as a sheet: a new area or an edited one of the three kinds, with an electrical panel's
// ratings, breakers, notes and photos. It renders its AreaFormController and hands it the input.
class AreaFormSheet : public QWidget
{
    Q_OBJECT
    // Read by its route before Escape closes it.
    Q_PROPERTY(bool hasUnsavedInput READ hasUnsavedInput)

public:
    struct Services
    {
        std::shared_ptr<PhotoFiles> files;
        PhotoTile::Services tiles;
        // Where panel photos come from; an empty one leaves its entry out.
        PhotoSources sources;
    };

    AreaFormSheet(Services services, QString projectId, std::optional<QString> projectName,
        std::optional<Area> area, QWidget* parent = nullptr);

    AreaFormController* controller() const { return m_controller; }
    bool hasUnsavedInput() const;
    // Keeps the built area before the sheet closes; when it answers false (a refused write, said by the
    // store itself) the sheet stays open with what was entered. None: the sheet closes with the area for
    // the caller to store.
    void setStore(std::function<QCoro::Task<bool>(Area)> store) { m_store = std::move(store); }
    // Validates; closes the sheet with the area when the name is there (once stored, with a store).
    void submit();
    QCoro::Task<> addPhotos(PhotoSource source);

    static QSize sheetSize(const QSize& window);
    // The height that shows the whole form without scrolling.
    int preferredHeight() const;
    // As tall as the whole form, so that the sheet follows the fields of the type chosen.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildForm();
    QWidget* buildPanelFields(QWidget* parent);
    QWidget* buildPhotos(QWidget* parent);
    QWidget* buildButtons();
    QLineEdit* lineField(
        AreaFormController::Text field, const QString& name, const QString& hint, QWidget* parent);
    QPlainTextEdit* textArea(
        AreaFormController::Text field, const QString& name, const QString& hint, int lines, QWidget* parent);
    QWidget* labelled(const QString& label, QWidget* field, QWidget* parent, PlainLabel** labelOut = nullptr);
    QCoro::Task<> showPhotoSources();
    QCoro::Task<> storeAndClose(Area area);
    void refresh();
    void refreshPhotos();
    // Asks the sheet's route to fit it again after the fields shown changed.
    void refit();

    Services m_services;
    AreaFormController* m_controller;
    TintedBox* m_iconTile = nullptr;
    PlainLabel* m_title = nullptr;
    PlainLabel* m_subtitle = nullptr;
    SegmentedChoice* m_type = nullptr;
    PlainLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    PlainLabel* m_nameError = nullptr;
    QWidget* m_floorGroup = nullptr;
    QWidget* m_descriptionGroup = nullptr;
    QWidget* m_panelGroup = nullptr;
    SegmentedChoice* m_location = nullptr;
    QComboBox* m_voltage = nullptr;
    QComboBox* m_amperage = nullptr;
    QLineEdit* m_customVoltage = nullptr;
    QLineEdit* m_customAmperage = nullptr;
    SegmentedChoice* m_phase = nullptr;
    SegmentedChoice* m_surge = nullptr;
    QWidget* m_photoRow = nullptr;
    QHBoxLayout* m_photoLayout = nullptr;
    TintedBox* m_addPhoto = nullptr;
    PlainLabel* m_photoHint = nullptr;
    CircularProgressIndicator* m_busy = nullptr;
    QStringList m_photosShown;
    bool m_photosBuilt = false;
    std::optional<AreaType> m_typeShown;
    std::function<QCoro::Task<bool>(Area)> m_store;
    bool m_storing = false;
};

// Shows the form as a sheet that only its buttons close; the new or edited area, or none.
QCoro::Task<std::optional<Area>> showAreaFormSheet(QWidget* from, AreaFormSheet::Services services,
    QString projectId, std::optional<QString> projectName, std::optional<Area> area = std::nullopt,
    std::function<QCoro::Task<bool>(Area)> store = {});

AreaFormSheet::Services areaFormServices(ProviderContainer& providers);
