#pragma once

#include <QCoroTask>

#include <vector>

#include "core/controllers/PoleEditorController.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Screen.h"

class AppBar;
class FadeInOnMount;
class PlainLabel;
class PoleFormSection;
class PolePhotosSection;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class UnavailablePage;

// The pole editor: one pole of an exterior area, new or stored. It renders what its controller holds
// and forwards the auditor's input to it; the controller reads, validates and writes.
class PoleEditorScreen : public Screen
{
    Q_OBJECT
    // Read by the navigator before Escape or the mouse back button closes the editor.
    Q_PROPERTY(bool hasUnsavedInput READ hasUnsavedInput)

public:
    PoleEditorScreen(
        const ScreenContext& context, const AppRoutes::PoleArgs& args, QWidget* parent = nullptr);
    ~PoleEditorScreen() override;
    static QWidget* build(const ScreenContext& context);
    bool hasUnsavedInput() const { return m_controller->hasUnsavedInput(); }

    PoleEditorController* controller() const { return m_controller.get(); }
    PolePhotosSection* photos() const { return m_photos; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Text = PoleEditorController::Text;

    QWidget* buildForm();
    UnavailablePage* buildMissingPage();
    // Places a section of fields and hands what it says to the controller.
    void addFormSection(QVBoxLayout* column, PoleFormSection* section);

    void render();
    void showFirstInvalid();
    void placeSaveButton();

    QCoro::Task<> openSensors();
    QCoro::Task<> assignFixtures();
    QCoro::Task<> openFixture(QString fixtureId);

    std::unique_ptr<PoleEditorController> m_controller;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    UnavailablePage* m_missingPage = nullptr;
    QWidget* m_formPage = nullptr;
    AppBar* m_appBar = nullptr;
    QPushButton* m_templateAction = nullptr;
    QScrollArea* m_scroll = nullptr;
    FadeInOnMount* m_saveFade = nullptr;
    QWidget* m_saveBand = nullptr; // the strip under the form that the floating Save stands in
    QPushButton* m_save = nullptr;
    PlainLabel* m_readOnlyNote = nullptr;
    PolePhotosSection* m_photos = nullptr;
    std::vector<PoleFormSection*> m_sections;
};
