/*
 * Shows one pole as a stack of three pages (loading, missing, form) and picks the page from the
 * controller's load state. Form sections only emit what the user did; this screen passes it to the
 * controller, and the controller's changed signal leads back to render(), which refreshes the
 * sections, the titles and the Save button. The order in the constructor matters: controller,
 * pages, connections, then load() and a first render(). Sheets and the fixture editor run as
 * detached coroutines that wait for a result and then write to the controller. Save floats outside
 * the layouts, so it is placed by hand after a resize and at the end of a ready render.
 */
#include "screens/pole/PoleEditorScreen.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/tasks/Detached.h"
#include "screens/pole/AssignFixturesSheet.h"
#include "screens/pole/CaptionedBox.h"
#include "screens/pole/PoleAssignedFixturesSection.h"
#include "screens/pole/PoleBaseSection.h"
#include "screens/pole/PoleBuildSection.h"
#include "screens/pole/PoleConditionSection.h"
#include "screens/pole/PoleFloodsSection.h"
#include "screens/pole/PoleFormFields.h"
#include "screens/pole/PoleHeadsSection.h"
#include "screens/pole/PoleLocationSection.h"
#include "screens/pole/PoleMountingSection.h"
#include "screens/pole/PoleNotesSection.h"
#include "screens/pole/PolePhotocellsSection.h"
#include "screens/pole/PolePhotosSection.h"
#include "ui/editor/EditorDependencies.h"
#include "ui/editor/InvalidFieldReveal.h"
#include "ui/editor/ReadOnlyForm.h"
#include "ui/editor/SensorsSheet.h"
#include "ui/overlays/Overlays.h"
#include "ui/photos/PhotoTile.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/AppBar.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/CircularProgressIndicator.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/FadeInOnMount.h"
#include "ui/widgets/FocusInView.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"
#include "ui/widgets/UnavailablePage.h"

Q_LOGGING_CATEGORY(lcPoleScreen, "vorda.screens.pole")

using PoleFormFields::editorDialog;

PoleEditorScreen::PoleEditorScreen(
    const ScreenContext& context, const AppRoutes::PoleArgs& args, QWidget* parent)
    : Screen(context, parent)
{
    setObjectName(QStringLiteral("pole_editor_screen"));
    ProviderContainer& p = providers();
    // Must come before buildForm(), which dereferences the controller to hand it to the sections.
    m_controller = std::make_unique<PoleEditorController>(
        args.projectId, args.areaId, args.poleId, args.isCloud, poleEditorDependencies(p));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages);
    m_loadingPage = new QWidget(m_pages);
    auto* loading = new QVBoxLayout(m_loadingPage);
    loading->addStretch(1);
    loading->addWidget(
        new CircularProgressIndicator(QColor(AppColors::gold), m_loadingPage), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    // A QStackedWidget shows the first page added to it, so the loading page stands until render()
    // chooses another.
    m_pages->addWidget(m_loadingPage);
    m_missingPage = buildMissingPage();
    m_pages->addWidget(m_missingPage);
    m_formPage = buildForm();
    m_pages->addWidget(m_formPage);

    // Connected once the three pages exist, because render() uses the app bar, the sections and
    // the Save button without null checks, and before load(), so that no signal of the load is
    // missed.
    connect(m_controller.get(), &PoleEditorController::changed, this, &PoleEditorScreen::render);
    connect(
        m_controller.get(), &PoleEditorController::notice, this, [this](const QString& text, bool isError) {
            SnackBarOptions options;
            if (isError) {
                options.textColor = QColor(AppColors::error);
            }
            showSnackBar(this, text, options);
        });
    connect(m_controller.get(), &PoleEditorController::finished, this, [this](bool saved) { pop(saved); });
    connect(
        m_controller.get(), &PoleEditorController::saveRefused, this, &PoleEditorScreen::showFirstInvalid);
    auto* save = new QShortcut(QKeySequence::Save, this);
    // Going through click() gives the shortcut the same path as the button. The two tests keep it
    // quiet while a save runs, since render() disables the button then, and while the loading or
    // missing page is up.
    connect(save, &QShortcut::activated, this, [this] {
        if (m_save->isEnabled() && m_pages->currentWidget() == m_formPage) {
            m_save->click();
        }
    });
    m_controller->load();
    // Draws whatever state load() has left on return, without relying on a changed signal having
    // come by then.
    render();
}

void PoleEditorScreen::showFirstInvalid()
{
    QList<InvalidField> invalid;
    for (QLineEdit* edit : m_formPage->findChildren<QLineEdit*>()) {
        // Only a line edit sitting directly in a CaptionedBox counts, so edits nested in other
        // widgets are passed over. An edit that never had the "error" property set reads as an
        // invalid QVariant, which toBool() turns into false.
        auto* box = dynamic_cast<CaptionedBox*>(edit->parentWidget());
        if (!box || !edit->property("error").toBool()) {
            continue;
        }
        // The message is found by name alone: for an edit named "x" the label must be called
        // "x_error" and lie inside the same box. Renaming one without the other leaves the entry
        // with its caption and no reason.
        const auto* message = box->findChild<PlainLabel*>(edit->objectName() + QStringLiteral("_error"));
        QString label = box->caption();
        // Takes the trailing asterisk and the spaces before it off the caption: "Height *" becomes
        // "Height", and with the message "Required" the entry reads "Height: Required". An
        // asterisk elsewhere in the caption stays.
        label.remove(QRegularExpression(QStringLiteral("\\s*\\*$")));
        invalid.append({edit, label + QStringLiteral(": ") + (message ? message->text() : QString())});
    }
    revealFirstInvalid(m_scroll, invalid);
}

PoleEditorScreen::~PoleEditorScreen()
{
    // Runs while the controller is still alive. The member is destroyed right after this body, but
    // the child widgets go later, in the QWidget destructor, so a section must not reach for the
    // controller while it is being destroyed.
    m_controller->dispose();
}

QWidget* PoleEditorScreen::build(const ScreenContext& context)
{
    // Made under the navigator that will show it: a form built apart and then moved into the window would
    // have every one of its widgets styled twice, which doubled the time to the first frame.
    return new PoleEditorScreen(context, AppRoutes::poleArgs(context.route), context.navigator);
}

UnavailablePage* PoleEditorScreen::buildMissingPage()
{
    auto* page = new UnavailablePage(QStringLiteral("Pole"), QStringLiteral("pole_missing"), m_pages);
    connect(page, &UnavailablePage::backRequested, this, [this] { pop(); });
    return page;
}

void PoleEditorScreen::addFormSection(QVBoxLayout* column, PoleFormSection* section)
{
    // The order of the calls is both the order on screen and the order in which render() visits
    // the sections. A section added to the layout by other means would show, but its edits would
    // reach nobody and it would never be refreshed.
    column->addWidget(section);
    connect(section, &PoleFormSection::textEdited, this,
        [this](Text field, const QString& text) { m_controller->setText(field, text); });
    connect(section, &PoleFormSection::changeRequested, this,
        [this](const PoleForm::Change& change) { m_controller->updateForm(change); });
    m_sections.push_back(section);
}

QWidget* PoleEditorScreen::buildForm()
{
    auto* page = new QWidget(m_pages);
    // Set here as well as in the constructor, so that the member is already valid while the rest
    // of the form is being built.
    m_formPage = page;
    page->setObjectName(QStringLiteral("pole_form"));
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);

    m_appBar = new AppBar(QStringLiteral("Add Pole"), page);
    m_appBar->setObjectName(QStringLiteral("pole_form_app_bar"));
    m_appBar->setCloseAction([this] { pop(); });
    m_appBar->backButton()->setObjectName(QStringLiteral("pole_form_close"));
    m_templateAction = new QPushButton(page);
    m_templateAction->setObjectName(QStringLiteral("pole_form_template"));
    m_templateAction->setProperty("variant", "text");
    connect(m_templateAction, &QPushButton::clicked, this, [this] { m_controller->saveAsTemplate(); });
    m_appBar->addAction(m_templateAction);
    pageColumn->addWidget(m_appBar);
    m_readOnlyNote = makeReadOnlyNote(QStringLiteral("pole_form_read_only"), page);
    pageColumn->addWidget(m_readOnlyNote);

    m_scroll = new QScrollArea(page);
    m_scroll->setObjectName(QStringLiteral("pole_form_scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from field to field; the form follows the focus and is no stop of its own. A field reached
    // by Tab is scrolled clear of the floating Save, never left under it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The lambda reads m_saveFade when it is called. The button is made only at the end of this
    // method, so capturing the pointer's value here would fix it at null.
    keepFocusInView(m_scroll, [this]() -> QWidget* { return m_saveFade; });
    // Each widget is made where it stays: one moved into place after it was styled is styled again.
    auto* body = new QWidget(m_scroll->viewport());
    m_scroll->setWidget(body);
    body->setObjectName(QStringLiteral("pole_form_body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 100);
    column->setSpacing(24);

    m_photos = new PolePhotosSection(m_controller.get(), {.tiles = photoTileServices(providers())}, body);
    addFormSection(column, m_photos);
    // Most sections get this const view: they can read the pole but have to ask for changes
    // through signals. The photos section above is the exception and takes the controller itself.
    const PoleEditorController& c = *m_controller;
    addFormSection(column, new PoleLocationSection(c, body));
    addFormSection(column, new PoleBuildSection(c, body));
    addFormSection(column, new PoleMountingSection(c, body));
    auto* heads = new PoleHeadsSection(c, body);
    addFormSection(column, heads);
    connect(heads, &PoleHeadsSection::sensorsRequested, this,
        [this] { runDetached(openSensors(), lcPoleScreen, "[PoleEditor] Sensors sheet failed:"); });
    // Takes the last field of the heads section, so heads must be built first; the assigned
    // fixtures section below depends on the photocells section in the same way.
    auto* floods = new PoleFloodsSection(c, heads->lastField(), body);
    addFormSection(column, floods);
    connect(floods, &PoleFloodsSection::addRequested, this, [this] { m_controller->addFlood(); });
    // An edit brings the whole flood record, while duplicate and remove bring only its id and
    // leave the work on the list to the controller.
    connect(floods, &PoleFloodsSection::floodChanged, this,
        [this](const PoleFlood& f) { m_controller->changeFlood(f); });
    connect(floods, &PoleFloodsSection::duplicateRequested, this,
        [this](const QString& id) { m_controller->duplicateFlood(id); });
    connect(floods, &PoleFloodsSection::removeRequested, this,
        [this](const QString& id) { m_controller->removeFlood(id); });

    addFormSection(column, new PoleBaseSection(c, body));
    addFormSection(column, new PoleConditionSection(c, body));
    auto* photocells = new PolePhotocellsSection(c, body);
    addFormSection(column, photocells);
    auto* assigned = new PoleAssignedFixturesSection(c, photocells->lastStop(), body);
    addFormSection(column, assigned);
    connect(assigned, &PoleAssignedFixturesSection::assignRequested, this,
        [this] { runDetached(assignFixtures(), lcPoleScreen, "[PoleEditor] Assign fixtures failed:"); });
    connect(assigned, &PoleAssignedFixturesSection::openRequested, this, [this](const QString& id) {
        runDetached(openFixture(id), lcPoleScreen, "[PoleEditor] Fixture editor failed:");
    });
    connect(assigned, &PoleAssignedFixturesSection::unassignRequested, this,
        [this](const QString& id) { m_controller->unassignFixture(id); });

    addFormSection(column, new PoleNotesSection(c, body));

    // The stretch gives the scroll area the height left over by the app bar, the note and the save
    // band, so a change in the band's height directly shortens or lengthens the visible form.
    pageColumn->addWidget(m_scroll, 1);
    // The form ends above the button, so no field, switch or flood control ever lies under it where a
    // click would reach Save instead.
    m_saveBand = new QWidget(page);
    m_saveBand->setObjectName(QStringLiteral("pole_form_save_band"));
    pageColumn->addWidget(m_saveBand);

    m_save = new QPushButton(QStringLiteral("Save Pole"), page);
    m_save->setObjectName(QStringLiteral("pole_form_save"));
    keepClearOfSnackBars(m_save);
    m_save->setProperty("variant", "fab");
    m_save->setIcon(phosphorGlyphIcon(AppIcons::check, 20, 18, AppColors::background, devicePixelRatioF()));
    connect(m_save, &QPushButton::clicked, this,
        [this] { runDetached(m_controller->save(), lcPoleScreen, "[PoleEditor] Save failed:"); });
    // The wrapper is what gets moved, shown and hidden from here on; m_save itself only changes
    // its text and enabled state. Neither is put in the page's layout.
    m_saveFade = new FadeInOnMount(m_save, page);
    m_saveFade->setObjectName(QStringLiteral("pole_form_save_fade"));
    // Since the wrapper is in no layout, a resize of the page moves it only through this filter.
    page->installEventFilter(this);
    return page;
}

bool PoleEditorScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The button floats over the form's lower right corner, wherever the form is laid out.
    if (watched == m_formPage && event->type() == QEvent::Resize) {
        placeSaveButton();
    }
    // The resize is only observed, so it still goes on to the page.
    return Screen::eventFilter(watched, event);
}

void PoleEditorScreen::placeSaveButton()
{
    if (!m_saveFade) {
        return;
    }
    const QSize hint = m_saveFade->sizeHint();
    // isVisibleTo() asks whether the button would show if the form page did. Plain isVisible() is
    // false while another page is up and would collapse the band. A button 48 high gives a band of
    // 80, leaving 16 above and below it; a hidden one gives 0 and the form gets the space back.
    m_saveBand->setFixedHeight(m_saveFade->isVisibleTo(m_formPage) ? hint.height() + 32 : 0);
    // Keeps 16 pixels to the right and bottom edges: on a page of 800 by 600 a button of 140 by 48
    // lands at x 644, y 536.
    m_saveFade->setGeometry(m_formPage->width() - hint.width() - 16,
        m_formPage->height() - hint.height() - 16, hint.width(), hint.height());
    // The button overlaps the save band, its sibling, and has to stay on top to be seen and
    // clicked.
    m_saveFade->raise();
}

void PoleEditorScreen::render()
{
    const PoleEditorController& c = *m_controller;
    // Only the ready state gets past the switch. The others return early, so the form widgets keep
    // what they last showed and are not fed from a pole that is not there.
    switch (c.loadState()) {
    case PoleEditorController::LoadState::loading:
        m_pages->setCurrentWidget(m_loadingPage);
        return;
    case PoleEditorController::LoadState::notFound:
        m_missingPage->setReason(
            QStringLiteral("This pole was not found. It may have been deleted on another device."));
        m_pages->setCurrentWidget(m_missingPage);
        return;
    case PoleEditorController::LoadState::failed:
        m_missingPage->setReason(QStringLiteral("This pole could not be read: ") + c.loadError());
        m_pages->setCurrentWidget(m_missingPage);
        return;
    case PoleEditorController::LoadState::ready:
        break;
    }
    m_pages->setCurrentWidget(m_formPage);
    m_appBar->setTitle(c.isNew() ? QStringLiteral("Add Pole") : QStringLiteral("Edit Pole"));
    const bool saved = c.savedAsTemplate();
    // Having just been saved as a template wins over already having one: the "Save as New
    // Template" wording appears only when the first is false and the second true.
    m_templateAction->setText(saved ? QStringLiteral("Saved as Template")
                                    : (c.hasTemplate() ? QStringLiteral("Save as New Template")
                                                       : QStringLiteral("Save as Template")));
    m_templateAction->setIcon(phosphorGlyphIcon(saved ? AppIcons::checkCircle : AppIcons::templates, 18, 16,
        saved ? AppColors::live : AppColors::gold, devicePixelRatioF()));
    m_templateAction->setStyleSheet(saved ? QStringLiteral("color: #4CAF50;") : QString());
    for (PoleFormSection* section : m_sections) {
        section->render();
    }
    m_save->setText(c.isSaving() ? QStringLiteral("Saving...") : QStringLiteral("Save Pole"));
    // Also blocks Ctrl+S during a save, because the shortcut tests the button's enabled state.
    m_save->setEnabled(!c.isSaving());
    // A view-only audit opens read-only: nothing to change, and no Save that could only refuse.
    m_saveFade->setVisible(!c.isReadOnly());
    // Who may save changes while the editor is open (a live session starts or ends): the form follows.
    m_readOnlyNote->setVisible(c.isReadOnly());
    if (c.isReadOnly())
        m_readOnlyNote->setText(c.readOnlyRefusal());
    setFormReadOnly(m_scroll->widget(), c.isReadOnly());
    // The pole is already built and written: an edit now would close with the editor, unsaved.
    m_scroll->widget()->setEnabled(!c.isSaving());
    // Left while its push runs, the editor still reports the stored pole, so the area screen reloads.
    setProperty(Navigator::kBackResult, c.isCommitted() ? QVariant(true) : QVariant());
    // Has to follow the text and visibility changes above: "Saving..." and "Save Pole" differ in
    // width, and placeSaveButton() reads both the new size hint and whether the button is shown.
    m_saveFade->adjustSize();
    placeSaveButton();
}

QCoro::Task<> PoleEditorScreen::openSensors()
{
    // The sheet gets a way to read the sensors rather than a list, so each time it asks it sees
    // what the controller holds at that moment.
    auto showing = showSensorsSheet(
        this, QStringLiteral("pole"), [this] { return m_controller->form().headSensors; },
        [this](const QList<SensorType>& chosen) {
            // The change carries its own copy of the list and does not depend on the sheet's list
            // staying alive.
            m_controller->updateForm([chosen](Pole& p) { p.headSensors = chosen; });
        });
    // Nothing of this screen is used after the wait, so no QPointer guard is needed, unlike in the
    // two coroutines below.
    co_await showing;
}

QCoro::Task<> PoleEditorScreen::assignFixtures()
{
    // The screen may be destroyed while the dialog is open. The QPointer then turns null, and it
    // has to be tested after the wait before any member is touched.
    QPointer<PoleEditorScreen> self(this);
    // Kept in the coroutine across the wait, so the ids that come back are matched against the
    // same list the sheet was given, even if the area's fixtures change meanwhile.
    const QList<Fixture> candidates = m_controller->assignmentCandidates();
    if (candidates.isEmpty()) {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("pole_no_fixtures_dialog"));
        QVBoxLayout* column = makeDialogPanel(content);
        QWidget* panel = column->parentWidget();
        column->addWidget(
            makeDialogBadge(AppIcons::info, QColor(AppColors::gold), panel), 0, Qt::AlignHCenter);
        column->addSpacing(16);
        addDialogTitle(column, QStringLiteral("No Fixtures Available"),
            QStringLiteral("All fixtures in this area are already assigned to poles. Create a new fixture to "
                           "assign it to this pole."),
            panel);
        column->addSpacing(20);
        TintedBox* ok = makeBoxButton(
            QStringLiteral("OK"), AppIcons::none, DialogButtonStyles::solid(AppColors::gold), panel);
        ok->setObjectName(QStringLiteral("pole_no_fixtures_ok"));
        connect(ok, &TintedBox::tapped, content, [content] { dismissRoute(content); });
        column->addWidget(ok);
        auto task = showDialog(this, content, editorDialog());
        co_await task;
        co_return;
    }
    auto* sheet = new AssignFixturesSheet(candidates, m_controller->assignedFixtures());
    auto task = showDialog(this, sheet, editorDialog());
    const QVariant result = co_await task;
    // An invalid result means the sheet closed without an answer and leaves the assignments alone.
    // A valid but empty list is an answer: it goes on and hands the controller an empty selection.
    if (!self || !result.isValid()) {
        co_return;
    }
    const QStringList ids = result.toStringList();
    QList<Fixture> chosen;
    // Walking the candidates instead of the ids keeps the candidates' order, drops ids not among
    // them and ignores repeated ids: candidates A, B, C with ids C, A, A give A, C.
    for (const Fixture& f : candidates) {
        if (ids.contains(f.id)) {
            chosen.append(f);
        }
    }
    m_controller->setAssignedFixtures(chosen);
}

// The id is taken by value so that the coroutine owns it, whatever becomes of the signal argument
// it came from.
QCoro::Task<> PoleEditorScreen::openFixture(QString fixtureId)
{
    QPointer<PoleEditorScreen> self(this);
    auto task = push(AppRoutes::fixtureLocation(
        m_controller->projectId(), m_controller->areaId(), fixtureId, m_controller->isCloud()));
    const QVariant result = co_await task;
    // Only a result of true reloads the fixtures. Closing the fixture editor without a result
    // gives an invalid QVariant, which reads as false.
    if (self && result.toBool()) {
        m_controller->loadAreaFixtures();
    }
}
