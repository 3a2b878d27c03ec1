/*
 * Builds the audit form as a bottom sheet around a ProjectFormController, which holds the values.
 * What the user types or taps goes to the controller, and its changed signal runs refresh, which
 * writes the state back into the widgets. The utility suggestions, the date picker and the
 * animated looks of the chips and the details block are handled here. Saving asks the controller
 * for a project, passes it through the store callback if there is one, and dismisses the route
 * with it. showProjectFormSheet sizes and shows the sheet, then turns the route's result into an
 * optional project.
 */
#include "ui/projectform/ProjectFormSheet.h"

#include <QCalendarWidget>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "cloud/lookup/LookupProviders.h"
#include "core/controllers/ProjectFormController.h"
#include "core/providers/ProviderContainer.h"
#include "core/services/CoreProviders.h"
#include "core/tasks/Detached.h"
#include "model/EnumTable.h"
#include "ui/editor/NumberInput.h"
#include "ui/overlays/Overlays.h"
#include "ui/projectform/SuggestionList.h"
#include "ui/projectform/ToggleSwitch.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/InlineSpinner.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TextAreaHeight.h"
#include "ui/widgets/ThousandsSeparatorInputFormatter.h"
#include "ui/widgets/TintedBox.h"

using FormField = ProjectFormController::Field;
Q_LOGGING_CATEGORY(lcProjectFormSheet, "vorda.projectform")

namespace {

PlainLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    return new PlainLabel(text, style, parent);
}

// The moment is converted to local time before its day is taken, so the text names the day on the
// user's own calendar: 23:30 UTC on Dec 14 reads as Dec 15 at UTC+1.
QString auditDateText(const QDateTime& date)
{
    // The "yMMMd" skeleton in English: Dec 14, 2026.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(date.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

} // namespace

ProjectFormSheet::ProjectFormSheet(Services services, std::optional<Project> project, QWidget* parent)
    : ProjectFormSheet(std::move(services), std::move(project), Options{}, parent)
{ }

// The controller is built from m_services and m_options, since the parameters behind them have
// been moved from by then. Members are initialised in the order of their declaration, so both must
// stay declared ahead of m_controller.
ProjectFormSheet::ProjectFormSheet(
    Services services, std::optional<Project> project, Options options, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_options(std::move(options))
    , m_controller(new ProjectFormController(
          m_services.places.data(), m_services.utilities.data(), std::move(project), m_options.clock(), this))
{
    setObjectName(QStringLiteral("project_form_sheet"));
    setSheetBackground(this, 20);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 10, 0, 0);
    root->setSpacing(0);

    root->addWidget(makeSheetHandle(QColor(AppColors::textHint), this), 0, Qt::AlignHCenter);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 12, 14);
    headerRow->setSpacing(12);
    auto* tile = new QLabel(header);
    tile->setFixedSize(36, 36);
    tile->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       " border-radius: 10px;")
            .arg(QColor(AppColors::gold).name(), QColor(AppColors::goldDeep).name()));
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new PhosphorIcon(AppIcons::buildings, 18, AppColors::background, tile));
    headerRow->addWidget(tile);
    auto* title
        = plainLabel(m_controller->isEditing() ? QStringLiteral("Edit Project") : QStringLiteral("New Audit"),
            AppTextStyles::title(), header);
    title->setObjectName(QStringLiteral("project_form_title"));
    headerRow->addWidget(title, 1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("project_form_close"));
    close->setCursor(Qt::PointingHandCursor);
    close->setAutoRaise(true);
    close->setFont([] {
        QFont f(AppFonts::icon);
        f.setPixelSize(18);
        return f;
    }());
    close->setText(AppFonts::iconText(AppIcons::close));
    close->setToolTip(QStringLiteral("Close"));
    // The focus rule swaps 2 px of padding for its 2 px border (6 + 2 = 8), so the button keeps
    // its size when Tab reaches it.
    close->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; padding: 8px; border-radius: 8px; }"
                       "QToolButton:hover { background: %2; }"
                       // A keyboard user must see when Tab reaches it, as on every other stop.
                       "QToolButton:focus { border: 2px solid %3; padding: 6px; }")
            .arg(QColor(AppColors::textSecondary).name(), QColor(AppColors::border).name(),
                QColor(AppColors::gold).name()));
    connect(close, &QToolButton::clicked, this, &ProjectFormSheet::closeWithoutResult);
    headerRow->addWidget(close);
    root->addWidget(header);

    auto* divider = new QFrame(this);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(AppColors::divider).name()));
    root->addWidget(divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("project_form_scroll"));
    // The fields take the focus; the scroll area itself is no stop for Tab.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // buildForm and buildBottomBar create the widgets that refresh writes to without checking, so
    // both have to run before the first refresh below.
    m_scroll->setWidget(buildForm());
    // setWidget turns on the background fill of the widget it takes, so it is switched off
    // afterwards, not before. Otherwise the form would paint over the sheet's own background.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->widget()->setAutoFillBackground(false);
    root->addWidget(m_scroll, 1);
    root->addWidget(buildBottomBar());

    connect(m_controller, &ProjectFormController::changed, this, &ProjectFormSheet::refresh);
    // The first refresh runs with m_animateLooks still false, so the chips and the details block
    // take their starting look without a transition. The controller is started last: what it
    // changes then reaches a finished form through the changed signal.
    refresh();
    m_animateLooks = true;
    m_controller->start(m_services.settings, m_services.company);
}

QWidget* ProjectFormSheet::sectionHeader(char32_t icon, const QString& label, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new PhosphorIcon(icon, 13, AppColors::textSecondary, row));
    layout->addWidget(plainLabel(label.toUpper(), AppTextStyles::sectionHeader(), row));
    layout->addStretch(1);
    return row;
}

QLineEdit* ProjectFormSheet::textField(const QString& objectName, const QString& hint, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    AppTextStyles::input().applyTo(edit);
    return edit;
}

// Binds both ways. The entry in m_lineFields lets refresh write the controller's value into the
// edit, and the connection hands typed text to the controller. QLineEdit emits textEdited for user
// input but not for setText, so a write by refresh does not come back as an edit.
void ProjectFormSheet::bindField(QLineEdit* edit, int field)
{
    m_lineFields.append({edit, field});
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
        m_controller->userEdited(static_cast<FormField>(field), text);
    });
}

QWidget* ProjectFormSheet::buildForm()
{
    // Created without a parent because QScrollArea::setWidget takes ownership of it in the
    // constructor.
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 18, 20, 24);
    layout->setSpacing(10);

    // LOCATION
    layout->addWidget(sectionHeader(AppIcons::mapPin, QStringLiteral("Location"), form));
    m_address = new AddressSearchField(m_services.places, m_options.address, form);
    AppTextStyles::input().applyTo(m_address->lineEdit());
    m_address->lineEdit()->addAction(
        phosphorGlyphIcon(AppIcons::mapPin, 18, 16, AppColors::textSecondary), QLineEdit::LeadingPosition);
    m_address->clearButton()->setFont([] {
        QFont f(AppFonts::icon);
        f.setPixelSize(14);
        return f;
    }());
    m_address->clearButton()->setText(AppFonts::iconText(AppIcons::close));
    m_address->clearButton()->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }")
                                                .arg(QColor(AppColors::textSecondary).name()));
    // The address is not put in m_lineFields. refresh writes it through
    // AddressSearchField::setText, which besides changing the text stops the debounce and voids
    // suggestions for the old one.
    connect(m_address, &AddressSearchField::textEdited, this,
        [this](const QString& text) { m_controller->userEdited(FormField::Address, text); });
    connect(
        m_address, &AddressSearchField::clearRequested, m_controller, &ProjectFormController::clearAddress);
    // A pick reaches the controller twice: here at once, and through placeConfirmed later, if the
    // service finds a location and no later pick has replaced it.
    connect(
        m_address, &AddressSearchField::placeSelected, m_controller, &ProjectFormController::onPlaceSelected);
    connect(m_address, &AddressSearchField::placeConfirmed, m_controller,
        &ProjectFormController::onPlaceConfirmed);
    layout->addWidget(m_address);

    auto* cityRow = new QHBoxLayout;
    cityRow->setSpacing(10);
    auto* city = textField(QStringLiteral("project_form_city"), QStringLiteral("City"), form);
    auto* state = textField(QStringLiteral("project_form_state"), QStringLiteral("State"), form);
    auto* postal = textField(QStringLiteral("project_form_postal"), QStringLiteral("Postal"), form);
    postal->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(state, &QLineEdit::textEdited, state, [state](const QString& text) {
        // Typed in capitals, as the field's keyboard would.
        if (text != text.toUpper()) {
            // setText moves the cursor to the end, so its position is saved and put back. Without
            // that, a letter typed in the middle would send the following one to the end of the
            // field.
            const int cursor = state->cursorPosition();
            state->setText(text.toUpper());
            state->setCursorPosition(cursor);
        }
    });
    bindField(city, static_cast<int>(FormField::City));
    bindField(state, static_cast<int>(FormField::State));
    bindField(postal, static_cast<int>(FormField::PostalCode));
    cityRow->addWidget(city, 3);
    cityRow->addWidget(state, 2);
    cityRow->addWidget(postal, 2);
    layout->addLayout(cityRow);
    layout->addSpacing(10);

    // PROJECT NAME
    layout->addWidget(sectionHeader(AppIcons::tag, QStringLiteral("Project name"), form));
    m_name = textField(QStringLiteral("project_form_name"), QStringLiteral("Site / building name..."), form);
    bindField(m_name, static_cast<int>(FormField::Name));
    m_nameClear = new QToolButton(m_name);
    m_nameClear->setObjectName(QStringLiteral("project_form_name_clear"));
    m_nameClear->setCursor(Qt::PointingHandCursor);
    m_nameClear->setFocusPolicy(Qt::NoFocus);
    // Font and style sheet are copied from the address field's clear button, so that one must be
    // fully styled before this point.
    m_nameClear->setFont(m_address->clearButton()->font());
    m_nameClear->setText(AppFonts::iconText(AppIcons::close));
    m_nameClear->setStyleSheet(m_address->clearButton()->styleSheet());
    m_nameClear->setFixedSize(22, 22);
    m_name->setTextMargins(0, 0, 28, 0);
    connect(m_nameClear, &QToolButton::clicked, m_controller, &ProjectFormController::clearName);
    // The clear button is a child of the edit and belongs to no layout. The filter moves it
    // whenever the edit is resized or shown, and the text margin above reserves room for it on the
    // right.
    m_name->installEventFilter(this);
    layout->addWidget(m_name);
    m_nameError = plainLabel(
        QStringLiteral("Required"), AppTextStyles::optionLabel().withColor(AppColors::error), form);
    m_nameError->setObjectName(QStringLiteral("project_form_name_error"));
    layout->addWidget(m_nameError);
    layout->addSpacing(10);

    // BUILDING TYPE
    layout->addWidget(sectionHeader(AppIcons::buildings, QStringLiteral("Building type"), form));
    auto* chips = new QWidget(form);
    auto* flow = new FlowLayout(8, 8, chips);
    // One chip is made for each entry of the enum table, so a type added there appears here
    // without further code. The pair stored in m_buildingChips lets refresh match a chip to the
    // controller's current type.
    for (const auto& entry : EnumTable<BuildingType>::entries) {
        auto* chip = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 8, chips);
        chip->setObjectName(QStringLiteral("project_form_building_") + QString::fromLatin1(entry.name));
        chip->setTappable(true);
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(12, 8, 14, 8);
        chipRow->setSpacing(6);
        auto* icon
            = new PhosphorIcon(AppIcons::buildingType(entry.value), 14, AppColors::textSecondary, chip);
        // setChipSelected and paintChip find the chip's parts by the names \"icon\" and \"label\".
        // A part renamed here alone would silently stop following the selection.
        icon->setObjectName(QStringLiteral("icon"));
        chipRow->addWidget(icon);
        auto* text
            = plainLabel(QString::fromUtf8(entry.label), AppTextStyles::optionLabel().withSize(13), chip);
        text->setObjectName(QStringLiteral("label"));
        chipRow->addWidget(text);
        const BuildingType type = entry.value;
        connect(
            chip, &TintedBox::tapped, m_controller, [this, type] { m_controller->setBuildingType(type); });
        flow->addWidget(chip);
        m_buildingChips.append({chip, static_cast<int>(type)});
    }
    layout->addWidget(chips);
    layout->addSpacing(10);

    // Size
    m_squareFeet
        = textField(QStringLiteral("project_form_sqft"), QStringLiteral("Building Square Footage"), form);
    // Digits and commas, up to what the count keeps; anything else is refused at the field with a word
    // (a figure too large used to be kept as typed and then saved as no size at all).
    acceptNumbersOnly(m_squareFeet, NumberKind::grouped);
    auto* suffix
        = plainLabel(QStringLiteral("sq ft"), AppTextStyles::optionLabel().withSize(14), m_squareFeet);
    // eventFilter looks the suffix up by this name and uses it straight away, so the label has to
    // exist under that name before the filter is installed.
    suffix->setObjectName(QStringLiteral("project_form_sqft_suffix"));
    m_squareFeet->setTextMargins(0, 0, 48, 0);
    m_squareFeet->installEventFilter(this);
    ThousandsSeparatorInputFormatter::attach(m_squareFeet);
    // After the formatter's own handler, so the regrouped text is the one handed on.
    connect(m_squareFeet, &QLineEdit::textEdited, this,
        [this] { m_controller->userEdited(FormField::SquareFeet, m_squareFeet->text()); });
    // Entered by hand instead of through bindField, whose connection would pass on the signal's
    // argument, the text from before the regrouping. refresh still needs the pair to write the
    // value back.
    m_lineFields.append({m_squareFeet, static_cast<int>(FormField::SquareFeet)});
    layout->addWidget(m_squareFeet);

    // Utility company
    m_utility = textField(QStringLiteral("project_form_utility"), QStringLiteral("Utility Company"), form);
    bindField(m_utility, static_cast<int>(FormField::UtilityCompany));
    m_utility->setTextMargins(0, 0, 30, 0);
    // The spinner and the caret share one spot at the right edge. refresh shows the spinner during
    // a lookup and the caret once there are options, so the two are not visible together; with no
    // lookup and no options the spot stays empty.
    m_utilitySpinner = new InlineSpinner(14, 2, m_utility);
    m_utilitySpinner->setObjectName(QStringLiteral("project_form_utility_spinner"));
    m_utilityCaret = new PhosphorIcon(AppIcons::caretDown, 14, AppColors::textSecondary, m_utility);
    m_utilityCaret->setObjectName(QStringLiteral("project_form_utility_caret"));
    m_utility->installEventFilter(this);
    m_utilitySuggestions = new SuggestionList(m_utility,
        {280, 320, QStringLiteral("project_form_utility_suggestions"), QStringLiteral("\u26A1  ")});
    // Qt calls slots in the order they were connected, so bindField's handler has already given
    // the controller the new text when the list is rebuilt.
    connect(m_utility, &QLineEdit::textEdited, this, &ProjectFormSheet::openUtilitySuggestions);
    connect(m_utilitySuggestions, &SuggestionList::picked, this, [this](int row) {
        // The row as shown: the options may have been replaced by a newer lookup since the list opened.
        const QStringList shown = m_utilitySuggestions->rows();
        if (row < 0 || row >= shown.size())
            return;
        // Closed after the rows were copied, as a closed list has none left to read.
        m_utilitySuggestions->close();
        // The picked name is set in the controller first and then copied into the edit by refresh,
        // so the controller stays the source of the value. The edit itself is not written here.
        m_controller->setText(FormField::UtilityCompany, shown.at(row));
        refresh();
    });
    layout->addWidget(m_utility);
    layout->addSpacing(10);

    // AUDIT DATE
    layout->addWidget(sectionHeader(AppIcons::calendar, QStringLiteral("Audit date"), form));
    auto* dateBox = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 8, form);
    dateBox->setObjectName(QStringLiteral("project_form_date"));
    dateBox->setTappable(true);
    auto* dateRow = new QHBoxLayout(dateBox);
    dateRow->setContentsMargins(16, 13, 16, 13);
    dateRow->setSpacing(10);
    dateRow->addWidget(new PhosphorIcon(AppIcons::calendar, 18, AppColors::gold, dateBox));
    m_dateText = plainLabel(QString(), AppTextStyles::input(), dateBox);
    m_dateText->setObjectName(QStringLiteral("project_form_date_text"));
    dateRow->addWidget(m_dateText);
    auto* today = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.15), Qt::transparent, 6, dateBox);
    today->setObjectName(QStringLiteral("project_form_today"));
    auto* todayRow = new QHBoxLayout(today);
    todayRow->setContentsMargins(8, 2, 8, 2);
    todayRow->addWidget(plainLabel(QStringLiteral("Today"),
        AppTextStyles::optionLabel().withColor(AppColors::gold).withWeight(600), today));
    m_todayChip = today;
    dateRow->addWidget(today);
    dateRow->addStretch(1);
    dateRow->addWidget(new PhosphorIcon(AppIcons::caretDown, 14, AppColors::textSecondary, dateBox));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without anyone holding it.
    connect(dateBox, &TintedBox::tapped, this, [this] { pickAuditDate(); });
    layout->addWidget(dateBox);
    layout->addSpacing(6);

    // Client and notes
    auto* toggle = new TintedBox(Qt::transparent, Qt::transparent, 6, form);
    toggle->setObjectName(QStringLiteral("project_form_details_toggle"));
    toggle->setTappable(true);
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(2, 6, 2, 6);
    toggleRow->setSpacing(6);
    m_detailsCaret = new PhosphorIcon(AppIcons::caretDown, 14, AppColors::gold, toggle);
    toggleRow->addWidget(m_detailsCaret);
    m_detailsLead = plainLabel(QString(),
        AppTextStyles::optionLabel().withSize(13).withColor(AppColors::gold).withWeight(500), toggle);
    m_detailsLead->setObjectName(QStringLiteral("project_form_details_lead"));
    toggleRow->addWidget(m_detailsLead);
    m_detailsTail = plainLabel(QString(), AppTextStyles::optionLabel().withSize(13), toggle);
    m_detailsTail->setObjectName(QStringLiteral("project_form_details_tail"));
    toggleRow->addWidget(m_detailsTail);
    toggleRow->addStretch(1);
    connect(toggle, &TintedBox::tapped, this, &ProjectFormSheet::toggleDetails);
    layout->addWidget(toggle);

    m_details = new QWidget(form);
    m_details->setObjectName(QStringLiteral("project_form_details"));
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 4, 0, 0);
    details->setSpacing(10);
    details->addWidget(sectionHeader(AppIcons::person, QStringLiteral("Client"), m_details));
    auto* client
        = textField(QStringLiteral("project_form_client"), QStringLiteral("Client name..."), m_details);
    bindField(client, static_cast<int>(FormField::ClientName));
    details->addWidget(client);
    details->addSpacing(6);
    details->addWidget(sectionHeader(AppIcons::notes, QStringLiteral("Notes"), m_details));
    m_notes = new QPlainTextEdit(m_details);
    m_notes->setObjectName(QStringLiteral("project_form_notes"));
    m_notes->setPlaceholderText(QStringLiteral("Burn hours, control systems..."));
    // Tab leaves the notes for the switch and Save, as in every other form.
    m_notes->setTabChangesFocus(true);
    AppTextStyles::input().applyTo(m_notes);
    fixTextAreaLines(m_notes, 3);
    // QPlainTextEdit has no signal for user edits alone; textChanged also fires when refresh calls
    // setPlainText. The comparison tells the two apart: after a refresh the text equals the
    // controller's, so nothing is sent back, while typed text differs. The toggle line is then
    // brought up to date without a full refresh.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (m_notes->toPlainText() != m_controller->text(FormField::SummaryNotes)) {
            m_controller->userEdited(FormField::SummaryNotes, m_notes->toPlainText());
            showDetailsToggle();
        }
    });
    details->addWidget(m_notes);
    layout->addWidget(m_details);
    layout->addStretch(1);
    return form;
}

// Built outside the scroll area, so the team switch and the save button stay in view however far
// the form is scrolled.
QWidget* ProjectFormSheet::buildBottomBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("project_form_bottom_bar"));
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(20, 12, 20, 18);
    layout->setSpacing(12);

    m_teamRow = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 10, bar);
    m_teamRow->setObjectName(QStringLiteral("project_form_team_row"));
    auto* teamLayout = new QHBoxLayout(m_teamRow);
    teamLayout->setContentsMargins(14, 10, 12, 10);
    teamLayout->setSpacing(10);
    m_teamIcon = new PhosphorIcon(AppIcons::lockSimple, 16, AppColors::textSecondary, m_teamRow);
    teamLayout->addWidget(m_teamIcon);
    m_teamText = plainLabel(QString(), AppTextStyles::optionLabel().withSize(13), m_teamRow);
    m_teamText->setObjectName(QStringLiteral("project_form_team_text"));
    teamLayout->addWidget(m_teamText, 1);
    m_teamSwitch = new ToggleSwitch(AppColors::teamBlue, m_teamRow);
    m_teamSwitch->setObjectName(QStringLiteral("project_form_team_switch"));
    connect(m_teamSwitch, &ToggleSwitch::toggled, m_controller, &ProjectFormController::setAllowTeamEditing);
    teamLayout->addWidget(m_teamSwitch);
    layout->addWidget(m_teamRow);

    m_save = new QPushButton(bar);
    m_save->setObjectName(QStringLiteral("project_form_save"));
    m_save->setCursor(Qt::PointingHandCursor);
    // The label and the icon are chosen once, like the title in the header; refresh does not touch
    // them, so they keep the mode the sheet was opened in.
    m_save->setText(
        m_controller->isEditing() ? QStringLiteral("Save Changes") : QStringLiteral("Create Audit"));
    m_save->setIcon(phosphorGlyphIcon(
        m_controller->isEditing() ? AppIcons::check : AppIcons::plus, 18, 16, AppColors::background));
    m_save->setMinimumHeight(48);
    connect(m_save, &QPushButton::clicked, this, &ProjectFormSheet::save);
    layout->addWidget(m_save);
    return bar;
}

// Brings the widgets in line with the controller. It may run at any time once the form is built
// and any number of times, because a text is written only where it differs and the chips and the
// details block ignore a state they already have.
void ProjectFormSheet::refresh()
{
    // The comparison protects the field being typed in: an unconditional setText would throw the
    // cursor to the end and drop the selection at every change.
    for (const auto& [edit, field] : std::as_const(m_lineFields)) {
        const QString value = m_controller->text(static_cast<FormField>(field));
        if (edit->text() != value)
            edit->setText(value);
    }
    m_address->setText(m_controller->text(FormField::Address));
    if (m_notes->toPlainText() != m_controller->text(FormField::SummaryNotes))
        m_notes->setPlainText(m_controller->text(FormField::SummaryNotes));

    // Reads the edit, not the controller, so it has to come after the loop that fills the edits.
    m_nameClear->setVisible(!m_name->text().isEmpty());
    m_nameError->setVisible(m_controller->nameError());
    // A style sheet rule that depends on a dynamic property is not evaluated again when the
    // property changes. Removing and reapplying the style makes the error look appear and
    // disappear.
    m_name->setProperty("error", m_controller->nameError());
    m_name->style()->unpolish(m_name);
    m_name->style()->polish(m_name);

    for (const auto& [chip, type] : std::as_const(m_buildingChips))
        setChipSelected(chip, static_cast<int>(m_controller->buildingType()) == type);

    const bool loading = m_controller->isLookingUpUtilities();
    m_utilitySpinner->setVisible(loading);
    m_utilityCaret->setVisible(!loading && !m_controller->utilityOptions().isEmpty());

    m_dateText->setText(auditDateText(m_controller->auditDate()));
    // Today comes from the clock in the options, as it does for saving and for the picker's range,
    // so one replaced clock moves them all together.
    m_todayChip->setVisible(m_controller->isToday(m_options.clock()));

    const bool expanded = m_controller->detailsExpanded();
    m_detailsCaret->setCodePoint(expanded ? AppIcons::caretUp : AppIcons::caretDown);
    showDetailsToggle();
    showDetails(expanded);

    const bool team = m_controller->allowTeamEditing();
    m_teamRow->setVisible(m_controller->showsTeamEditing());
    m_teamRow->setColors(team ? AppColors::withAlpha(AppColors::teamBlue, 0.10) : QColor(AppColors::surface),
        team ? AppColors::withAlpha(AppColors::teamBlue, 0.30) : QColor(AppColors::border));
    m_teamIcon->setCodePoint(team ? AppIcons::team : AppIcons::lockSimple);
    m_teamIcon->setColor(team ? AppColors::teamBlue : AppColors::textSecondary);
    m_teamText->setText(team ? QStringLiteral("Team can edit this audit")
                             : QStringLiteral("Audit locked (only you can edit)"));
    AppTextStyles::optionLabel()
        .withSize(13)
        .withColor(team ? AppColors::teamBlue : AppColors::textSecondary)
        .withWeight(team ? 500 : 400)
        .applyTo(m_teamText);
    // Unblocked, setChecked would emit toggled and call setAllowTeamEditing with the value that
    // has just been read from the controller. The repaint is asked for explicitly as well.
    if (m_teamSwitch->isChecked() != team) {
        const QSignalBlocker block(m_teamSwitch);
        m_teamSwitch->setChecked(team);
        m_teamSwitch->update();
    }
}

// Places the marks inside the name, size and utility edits and opens the utility list. The event
// is passed on to the base class, so the edits still handle it themselves. With a name edit 300
// wide and 44 high, the 22 px clear button lands at x = 300 - 22 - 10 = 268 and y = 11.
bool ProjectFormSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        // Buttons and marks that sit inside a text field follow its right edge.
        if (watched == m_name)
            m_nameClear->move(
                m_name->width() - m_nameClear->width() - 10, (m_name->height() - m_nameClear->height()) / 2);
        if (watched == m_squareFeet) {
            auto* suffix = m_squareFeet->findChild<QLabel*>(QStringLiteral("project_form_sqft_suffix"));
            suffix->adjustSize();
            suffix->move(m_squareFeet->width() - suffix->width() - 16,
                (m_squareFeet->height() - suffix->height()) / 2);
        }
        if (watched == m_utility) {
            // Both marks are 14 px, so in a field 44 high they sit at y = 15. Starting 30 px from
            // the right edge, they leave 16 px free beside them.
            const int y = (m_utility->height() - 14) / 2;
            m_utilitySpinner->move(m_utility->width() - 30, y);
            m_utilityCaret->setFixedSize(14, 14);
            m_utilityCaret->move(m_utility->width() - 30, y);
        }
    }
    // FocusIn alone is not enough: a click into the field while it already has the focus brings no
    // such event, and a list closed earlier could not be reopened with the mouse.
    if (watched == m_utility
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        openUtilitySuggestions();
    return QWidget::eventFilter(watched, event);
}

// Filters the controller's options by the text in the field. When nothing matches, the list is
// closed, where the address field would show a notice instead, so a company that is not among the
// options can be typed undisturbed.
void ProjectFormSheet::openUtilitySuggestions()
{
    const QStringList shown = m_controller->filterUtilityOptions(m_utility->text());
    if (shown.isEmpty()) {
        m_utilitySuggestions->close();
        return;
    }
    m_utilitySuggestions->open(shown);
}

QDate ProjectFormSheet::firstPickableDate()
{
    return QDate(2020, 1, 1);
}

// Counted from the clock on each call, so the limit moves along with today: on Mar 10, 2026 the
// last day is Mar 10, 2027.
QDate ProjectFormSheet::lastPickableDate() const
{
    return m_options.clock().addDays(365).date();
}

QDate ProjectFormSheet::pickerStartDate() const
{
    // An older audit would otherwise open the picker outside its range.
    const QDate date = m_controller->auditDate().toLocalTime().date();
    // An audit dated May 3, 2018 opens the picker on Jan 1, 2020. The audit keeps its own date
    // unless the user confirms one in the picker.
    return qBound(firstPickableDate(), date, lastPickableDate());
}

// Shows a calendar in a dialog and waits for the value its route is dismissed with. OK and
// activating a day pass a date, while Cancel passes none and leaves the audit date as it was. The
// sheet may be gone by the time the dialog ends, hence the guarded pointer.
QCoro::Task<> ProjectFormSheet::pickAuditDate()
{
    QPointer<ProjectFormSheet> self(this);
    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("project_form_date_picker"));
    auto* layout = new QVBoxLayout(picker);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* calendar = new QCalendarWidget(picker);
    calendar->setObjectName(QStringLiteral("project_form_calendar"));
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The range is set before the selection, because narrowing the range can move the selected
    // day.
    calendar->setMinimumDate(firstPickableDate());
    calendar->setMaximumDate(lastPickableDate());
    calendar->setSelectedDate(pickerStartDate());
    calendar->setStyleSheet(QStringLiteral(
        "QCalendarWidget QWidget { background: %1; color: %2; alternate-background-color: %1; }"
        "QCalendarWidget QAbstractItemView:enabled { selection-background-color: %3;"
        " selection-color: %4; }"
        "QCalendarWidget QToolButton { color: %2; background: transparent; }")
                                .arg(QColor(AppColors::card).name(), QColor(AppColors::textPrimary).name(),
                                    QColor(AppColors::gold).name(), QColor(AppColors::background).name()));
    // The platform style draws weekends red and the month arrows in its own colours.
    const QTextCharFormat dayFormat = calendar->weekdayTextFormat(Qt::Monday);
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        calendar->setWeekdayTextFormat(day, dayFormat);
    }
    QTextCharFormat headerFormat = calendar->headerTextFormat();
    headerFormat.setForeground(QColor(AppColors::textSecondary));
    calendar->setHeaderTextFormat(headerFormat);
    // These are the object names Qt gives the buttons inside QCalendarWidget, not part of its
    // documented interface. Where a name is not found, the calendar keeps its own arrow.
    const std::pair<const char*, char32_t> arrows[]
        = {{"qt_calendar_prevmonth", AppIcons::caretLeft}, {"qt_calendar_nextmonth", AppIcons::caretRight}};
    for (const auto& [name, glyph] : arrows) {
        if (auto* arrow = calendar->findChild<QToolButton*>(QLatin1String(name))) {
            arrow->setIcon(
                phosphorGlyphIcon(glyph, 20, 16, QColor(AppColors::textPrimary).rgba(), devicePixelRatioF()));
        }
    }
    layout->addWidget(calendar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), picker);
    cancel->setProperty("variant", "text");
    auto* ok = new QPushButton(QStringLiteral("OK"), picker);
    ok->setProperty("variant", "text");
    ok->setObjectName(QStringLiteral("project_form_date_ok"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, picker, [picker] { dismissRoute(picker); });
    connect(ok, &QPushButton::clicked, picker,
        [picker, calendar] { dismissRoute(picker, calendar->selectedDate()); });
    // Double-clicking a day or pressing Enter on it confirms without OK.
    connect(
        calendar, &QCalendarWidget::activated, picker, [picker](QDate date) { dismissRoute(picker, date); });
    DialogOptions options;
    options.maxWidth = 360;
    auto picking = showDialog(this, picker, options);
    const QVariant picked = co_await picking;
    // The sheet is checked first, since m_controller must not be touched once it is gone. A
    // dismissal without a value yields a QVariant that does not convert to a date.
    if (!self || !picked.canConvert<QDate>() || !picked.toDate().isValid())
        co_return;
    // The picked day is stored as local midnight, so converting it back to local time for display
    // gives the same day. A time of day held before is replaced.
    m_controller->setAuditDate(QDateTime(picked.toDate(), QTime(0, 0)));
}

// Gives a chip its selected or plain look, blending from whatever it shows now. refresh calls this
// for every chip on each change, so a chip already heading for the wanted state returns early and
// its running animation is left alone.
void ProjectFormSheet::setChipSelected(TintedBox* chip, bool selected)
{
    // The property has three states: not set before the first call, then true or false. Not set
    // means there is no earlier look to blend from, so the first one is painted at once.
    const QVariant was = chip->property("selected");
    if (was.isValid() && was.toBool() == selected)
        return;
    chip->setProperty("selected", selected);
    // The weight cannot blend; it takes the new look at once, the colours follow over the change.
    if (auto* label = chip->findChild<QLabel*>(QStringLiteral("label"))) {
        QFont font = label->font();
        font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        label->setFont(font);
    }
    const ChipLook to = selected ? ChipLook{AppColors::withAlpha(AppColors::gold, 0.15),
                            QColor(AppColors::gold), QColor(AppColors::gold), 1.5}
                                 : ChipLook{QColor(AppColors::surface), QColor(AppColors::border),
                                     QColor(AppColors::textSecondary), 0.5};
    // An animation stopped before its end does not emit finished, so the old target is not
    // painted. The chip stays at its last step, from which the new change goes on.
    for (auto* running : chip->findChildren<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly))
        running->stop();
    if (!m_animateLooks || m_options.chipLookMs <= 0 || !was.isValid()) {
        paintChip(chip, to);
        return;
    }
    // The look last painted, which may lie halfway. If a chip is deselected when its border has
    // grown from 0.5 to 1.0, the way back starts at 1.0 and not at 1.5, so nothing jumps.
    const ChipLook from = m_chipLooks.value(chip, to);
    // Blends each channel in a straight line, alpha included: from 1.0 to 0.15 the alpha is 0.575
    // at the halfway point.
    const auto blend = [](const QColor& a, const QColor& b, qreal t) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
            a.greenF() + (b.greenF() - a.greenF()) * t, a.blueF() + (b.blueF() - a.blueF()) * t,
            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    // The chip is the parent so that the search for running animations above, which looks at
    // direct children, finds this one, and so that it goes when the chip goes.
    auto* change = new QVariantAnimation(chip);
    change->setDuration(m_options.chipLookMs);
    change->setStartValue(0.0);
    change->setEndValue(1.0);
    connect(
        change, &QVariantAnimation::valueChanged, chip, [this, chip, from, to, blend](const QVariant& value) {
            const qreal t = value.toReal();
            paintChip(chip,
                {blend(from.fill, to.fill, t), blend(from.border, to.border, t),
                    blend(from.content, to.content, t),
                    from.borderWidth + (to.borderWidth - from.borderWidth) * t});
        });
    connect(change, &QVariantAnimation::finished, chip, [this, chip, to] { paintChip(chip, to); });
    change->start(QAbstractAnimation::DeleteWhenStopped);
}

// Applies one look and records it in m_chipLooks. Every change of colour passes through here,
// which is what lets an interrupted blend continue from the colours on screen.
void ProjectFormSheet::paintChip(TintedBox* chip, const ChipLook& look)
{
    m_chipLooks.insert(chip, look);
    chip->setColors(look.fill, look.border);
    chip->setBorderWidth(look.borderWidth);
    if (auto* icon = chip->findChild<PhosphorIcon*>(QStringLiteral("icon")))
        icon->setColor(look.content.rgba());
    if (auto* label = chip->findChild<QLabel*>(QStringLiteral("label"))) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, look.content);
        label->setPalette(palette);
    }
}

// Opens or closes the details block by animating its opacity and its maximum height together. As
// with the chips, the first call and a duration of zero or less skip the animation, and a call for
// the state already aimed at does nothing.
void ProjectFormSheet::showDetails(bool expanded)
{
    // The target is kept as a property: while fading out the block is still visible.
    const QVariant was = m_details->property("expanded");
    if (was.isValid() && was.toBool() == expanded)
        return;
    m_details->setProperty("expanded", expanded);
    for (auto* running : m_details->findChildren<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly))
        running->stop();
    // The resting state: no effect, no height cap, and visible only if expanded. Removing the
    // effect deletes it, and the fade's valueChanged handler still uses it, so during an animation
    // this has to wait for finished.
    const auto settle = [this, expanded] {
        m_details->setGraphicsEffect(nullptr);
        m_details->setMaximumHeight(QWIDGETSIZE_MAX);
        m_details->setVisible(expanded);
    };
    if (!m_animateLooks || m_options.detailsFadeMs <= 0 || !was.isValid()) {
        settle();
        return;
    }
    // An effect that is still installed belongs to a fade that was cut short, and its opacity is
    // where the new one begins: reopening at 0.4 runs from 0.4 to 1.0. Without one the block
    // starts from fully hidden or fully shown. A new effect gets its opacity before it is
    // installed, so the block does not flash up when opened.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_details->graphicsEffect());
    const qreal start = effect ? effect->opacity() : (expanded ? 0.0 : 1.0);
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_details);
        effect->setOpacity(start);
        m_details->setGraphicsEffect(effect);
    }
    m_details->setVisible(true);
    // The height comes from the layout's hint, which a cap left by an interrupted fade does not
    // reduce. With a hint of 240 and a value of 0.25 the block is limited to 60.
    const int fullHeight = m_details->sizeHint().height();
    auto* fade = new QVariantAnimation(m_details);
    fade->setDuration(m_options.detailsFadeMs);
    fade->setEasingCurve(QEasingCurve::InOutCubic);
    fade->setStartValue(start);
    fade->setEndValue(expanded ? 1.0 : 0.0);
    // Grows and shrinks from the top, so the fields below slide rather than jump.
    connect(
        fade, &QVariantAnimation::valueChanged, m_details, [this, effect, fullHeight](const QVariant& value) {
            effect->setOpacity(value.toReal());
            m_details->setMaximumHeight(qRound(fullHeight * value.toReal()));
        });
    connect(fade, &QVariantAnimation::finished, m_details, settle);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Flips the state in the controller and, if the block is now open, scrolls the form down a little
// after a delay. The delay lets the block begin to grow, because the scroll bar's maximum counts
// only the height reached so far.
void ProjectFormSheet::toggleDetails()
{
    m_controller->toggleDetails();
    if (!m_controller->detailsExpanded())
        return;
    QPointer<ProjectFormSheet> self(this);
    QTimer::singleShot(m_options.revealDelayMs, this, [this] {
        QScrollBar* bar = m_scroll->verticalScrollBar();
        auto* animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        // Limited by the maximum when the timer fires: at 300 of 350 the scroll ends at 350, not
        // at 420.
        animation->setEndValue(qBound(0, bar->value() + 120, bar->maximum()));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// The controller decides whether the form can be saved; without a project the sheet simply stays
// open. With a store callback, closing waits for its result, otherwise the project is reported and
// the route dismissed right away.
void ProjectFormSheet::save()
{
    const std::optional<Project> project = m_controller->save(m_options.clock());
    if (!project)
        return;
    if (m_options.store) {
        // The task runs on its own with a copy of the project, and a failure is written to this
        // sheet's log category.
        runDetached(storeAndClose(*project), lcProjectFormSheet, "[BottomSheet] Storing the audit failed:");
        return;
    }
    Q_EMIT saved(*project);
    dismissRoute(this, QVariant::fromValue(*project));
}

// Stores the project and closes the sheet if that worked. The project is a parameter by value,
// because the caller's copy is gone once the coroutine is suspended. If the sheet disappears in
// the meantime, nothing is emitted or dismissed.
QCoro::Task<> ProjectFormSheet::storeAndClose(Project project)
{
    QPointer<ProjectFormSheet> self(this);
    // One audit per tap: a second tap while the first is stored would create it twice.
    m_save->setEnabled(false);
    auto storing = m_options.store(project);
    const bool stored = co_await storing;
    if (!self) {
        co_return;
    }
    m_save->setEnabled(true);
    // When the store answers false, the sheet stays open with its entries and the button is usable
    // again, so the user can try once more.
    if (stored) {
        Q_EMIT saved(project);
        dismissRoute(this, QVariant::fromValue(project));
    }
}

void ProjectFormSheet::showDetailsToggle()
{
    // The lead is gold and the tail grey; expanded, the lead alone says what the toggle does.
    const QString toggleText = m_controller->detailsToggleText();
    if (m_controller->detailsExpanded()) {
        m_detailsLead->setText(toggleText);
        m_detailsTail->clear();
    } else {
        // The controller's collapsed text is expected to start with these same words. The lead
        // shows them and the tail gets what follows its first 15 characters, so a change of
        // wording there has to be made in both literals here.
        m_detailsLead->setText(QStringLiteral("Add client name"));
        m_detailsTail->setText(toggleText.mid(QStringLiteral("Add client name").size()));
    }
}

// Dismisses without a value, which showProjectFormSheet hands to its caller as an empty optional.
// Entries made so far are dropped without asking.
void ProjectFormSheet::closeWithoutResult()
{
    dismissRoute(this);
}

// Returns the fixed width and the greatest height for a window; a square window counts as
// portrait. A window of 1440 x 900 gives 720 x 855, one of 1000 x 700 gives 850 x 665, and a
// portrait one of 390 x 844 gives 390 x 776. The width steps down past 1200: a landscape window
// 1200 wide still gives 1020.
QSize ProjectFormSheet::sheetWidthAndMaxHeight(const QSize& window)
{
    const bool landscape = window.width() > window.height();
    if (landscape) {
        const int width = window.width() > 1200 ? 720 : qRound(window.width() * 0.85);
        return {width, qRound(window.height() * 0.95)};
    }
    const int width = window.width() > 600 ? 540 : window.width();
    return {width, qRound(window.height() * 0.92)};
}

int ProjectFormSheet::sheetMinHeight(const QSize& window)
{
    const bool landscape = window.width() > window.height();
    return qRound(window.height() * (landscape ? 0.60 : 0.75));
}

// Resumes when the route is dismissed and returns the saved project, or nothing if the sheet was
// closed without one. With a store callback the project comes back only after the callback has
// answered true.
QCoro::Task<std::optional<Project>> showProjectFormSheet(QWidget* from, ProjectFormSheet::Services services,
    std::optional<Project> project, std::function<QCoro::Task<bool>(Project)> store)
{
    ProjectFormSheet::Options options;
    options.store = std::move(store);
    auto* sheet = new ProjectFormSheet(std::move(services), std::move(project), std::move(options));
    // Measured once, on opening; nothing here adjusts the sheet if the window is resized later.
    const QSize window = from->window()->size();
    const QSize size = ProjectFormSheet::sheetWidthAndMaxHeight(window);
    sheet->setFixedWidth(size.width());
    sheet->setMinimumHeight(ProjectFormSheet::sheetMinHeight(window));
    sheet->setMaximumHeight(size.height());
    BottomSheetOptions sheetOptions;
    sheetOptions.isDismissible = false;
    sheetOptions.enableDrag = false;
    sheetOptions.isScrollControlled = true;
    auto showing = showBottomSheet(from, sheet, sheetOptions);
    const QVariant result = co_await showing;
    // Closing leaves a QVariant without a project in it, and this check turns that into an empty
    // optional instead of a default-made project.
    if (!result.canConvert<Project>())
        co_return std::nullopt;
    co_return result.value<Project>();
}

// Collects what the sheet needs from the container. The two lookup clients are passed as plain
// pointers taken from the shared services, so the result does not keep them alive; their owner has
// to do that for as long as lookups are wanted.
ProjectFormSheet::Services projectFormServices(ProviderContainer& providers)
{
    const std::shared_ptr<OutsideServices> services = providers.read(outsideServicesProvider);
    return {services->places.get(), services->utilities.get(), providers.read(settingsStoreProvider),
        providers.read(currentCompanyProvider)};
}
