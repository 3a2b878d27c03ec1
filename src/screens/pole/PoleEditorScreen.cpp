#include "screens/pole/PoleEditorScreen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/photos/PhotoFiles.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/CoreProviders.h"
#include "core/services/ImageAnalysisService.h"
#include "core/services/ServiceProviders.h"
#include "core/tasks/Detached.h"
#include "model/Labels.h"
#include "screens/pole/AssignFixturesSheet.h"
#include "screens/pole/AssignedFixtureCard.h"
#include "screens/pole/CaptionedBox.h"
#include "screens/pole/PoleFloodRow.h"
#include "screens/pole/PoleFormFields.h"
#include "screens/pole/PolePhotosSection.h"
#include "ui/editor/EditorDependencies.h"
#include "ui/editor/EditorToggleTile.h"
#include "ui/editor/InvalidFieldReveal.h"
#include "ui/editor/MultiSelectChipGroup.h"
#include "ui/editor/NameSuggestions.h"
#include "ui/editor/ReadOnlyForm.h"
#include "ui/editor/SensorsSheet.h"
#include "ui/overlays/Overlays.h"
#include "ui/projectform/ToggleSwitch.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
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

namespace {

using Filter = PoleFormFields::Filter;

using PoleFormFields::editorDialog;
using PoleFormFields::labelsOf;

QString poleVoltageLabel(PoleVoltage v)
{
    return voltageLabel(v);
}

QHBoxLayout* halves(QWidget* left, QWidget* right, Qt::Alignment align = Qt::AlignTop)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(left, 1, align);
    row->addWidget(right, 1, align);
    return row;
}

PlainLabel* italicNote(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(
        text, AppTextStyles::bodySecondary().withSize(13).withColor(AppColors::textSecondary), parent);
    QFont f = label->font();
    f.setItalic(true);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

} // namespace

PoleEditorScreen::PoleEditorScreen(
    const ScreenContext& context, const AppRoutes::PoleArgs& args, QWidget* parent)
    : Screen(context, parent)
{
    setObjectName(QStringLiteral("pole_editor_screen"));
    ProviderContainer& p = providers();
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
    m_pages->addWidget(m_loadingPage);
    m_missingPage = buildMissingPage();
    m_pages->addWidget(m_missingPage);
    m_formPage = buildForm();
    m_pages->addWidget(m_formPage);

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
    connect(save, &QShortcut::activated, this, [this] {
        if (m_save->isEnabled() && m_pages->currentWidget() == m_formPage) {
            m_save->click();
        }
    });
    m_controller->load();
    render();
}

void PoleEditorScreen::showFirstInvalid()
{
    QList<InvalidField> invalid;
    for (QLineEdit* edit : m_formPage->findChildren<QLineEdit*>()) {
        auto* box = dynamic_cast<CaptionedBox*>(edit->parentWidget());
        if (!box || !edit->property("error").toBool()) {
            continue;
        }
        const auto* message = box->findChild<PlainLabel*>(edit->objectName() + QStringLiteral("_error"));
        QString label = box->caption();
        label.remove(QRegularExpression(QStringLiteral("\\s*\\*$")));
        invalid.append({edit, label + QStringLiteral(": ") + (message ? message->text() : QString())});
    }
    revealFirstInvalid(m_scroll, invalid);
}

PoleEditorScreen::~PoleEditorScreen()
{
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

QVBoxLayout* PoleEditorScreen::addSection(QVBoxLayout* column, const QString& title, const QString& name)
{
    auto* section = new CaptionedBox(title, AppTextStyles::sectionTitle(), 12, column->parentWidget());
    section->setObjectName(name);
    column->addWidget(section);
    return section->column();
}

void PoleEditorScreen::showWhen(QWidget* widget, const std::function<bool()>& condition)
{
    m_renderers.push_back([widget, condition] { widget->setVisible(condition()); });
}

PoleEditorScreen::TextField PoleEditorScreen::addText(QVBoxLayout* into, Text field, const QString& name,
    const QString& label, const QString& hint, const QString& unit, int filter,
    const std::function<bool()>& shownWhen)
{
    CaptionedBox* box = PoleFormFields::fieldBox(label, unit, into->parentWidget());
    into->addWidget(box);
    const auto make = [this, box, field, name, hint, filter] {
        QLineEdit* edit = PoleFormFields::lineEditIn(box, name, hint, static_cast<Filter>(filter));
        // The field's text: what a number field refused never reaches it.
        connect(edit, &QLineEdit::textEdited, this,
            [this, field, edit] { m_controller->setText(field, edit->text()); });
        return edit;
    };
    // A field that starts hidden (an "Other" detail, a shape's measure: half the form's fields) is made
    // when it is first shown, a line edit being as dear to make and style as the rest of its field.
    auto edit = std::make_shared<QLineEdit*>(shownWhen ? nullptr : make());
    m_renderers.push_back([this, edit, box, name, field, make, shownWhen] {
        if (shownWhen) {
            const bool shown = shownWhen();
            box->setVisible(shown);
            if (shown && !*edit) {
                *edit = make();
                placeInTabOrder(*edit);
            }
        }
        const QString message = m_controller->error(field);
        PoleFormFields::setFieldError(box, name, message);
        QLineEdit* e = *edit;
        if (!e) {
            return;
        }
        if (e->property("error").toBool() != !message.isEmpty()) {
            e->setProperty("error", !message.isEmpty());
            e->style()->unpolish(e);
            e->style()->polish(e);
        }
        // The controller may change a text itself (a late space name): show it, cursor at the end.
        if (e->text() != m_controller->text(field)) {
            e->setText(m_controller->text(field));
            e->setCursorPosition(e->text().size());
        }
    });
    return {box, *edit};
}

void PoleEditorScreen::placeInTabOrder(QWidget* made)
{
    // Made after the form, it would come last on Tab: it goes after the nearest stop before its place.
    QWidget* before = made->parentWidget()->previousInFocusChain();
    while (before != made && !(before->focusPolicy() & Qt::TabFocus)) {
        before = before->previousInFocusChain();
    }
    if (before != made) {
        QWidget::setTabOrder(before, made);
    }
}

QPlainTextEdit* PoleEditorScreen::addLongText(
    QVBoxLayout* into, Text field, const QString& name, const QString& hint, int lines)
{
    auto* edit = new QPlainTextEdit(into->parentWidget());
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 32);
    into->addWidget(edit);
    m_longEdits.insert(static_cast<int>(field), edit);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] {
        if (!m_rendering) {
            m_controller->setText(field, edit->toPlainText());
        }
    });
    m_renderers.push_back([this, edit, field] {
        if (edit->toPlainText() != m_controller->text(field)) {
            edit->setPlainText(m_controller->text(field));
        }
    });
    return edit;
}

template <typename E>
QWidget* PoleEditorScreen::addDropdown(
    QWidget* parent, const QString& name, const QString& label, E Pole::*member, QString (*labelOf)(E))
{
    QWidget* box = nullptr;
    QComboBox* combo = PoleFormFields::dropdown(name, label, labelsOf<E>(labelOf), parent, &box);
    connect(combo, &QComboBox::activated, this, [this, member](int index) {
        m_controller->updateForm([member, index](Pole& p) { p.*member = static_cast<E>(index); });
    });
    m_renderers.push_back([this, combo, member] {
        const int index = static_cast<int>(m_controller->form().*member);
        if (combo->currentIndex() != index) {
            combo->setCurrentIndex(index);
        }
    });
    return box;
}

QWidget* PoleEditorScreen::addSwitch(
    QVBoxLayout* into, const QString& name, const QString& label, bool Pole::*member)
{
    auto* row = new CaptionedBox(label,
        AppTextStyles::bodySecondary().withSize(15).withColor(AppColors::textPrimary), 8,
        into->parentWidget(), CaptionedBox::Placement::beside);
    row->column()->setContentsMargins(0, 4, 0, 4);
    auto* toggle = new ToggleSwitch(AppColors::gold, row);
    toggle->setObjectName(name);
    toggle->setAccessibleName(label);
    toggle->setFocusPolicy(Qt::StrongFocus);
    row->column()->addWidget(toggle, 0, Qt::AlignRight);
    into->addWidget(row);
    connect(toggle, &ToggleSwitch::clicked, this,
        [this, member](bool on) { m_controller->updateForm([member, on](Pole& p) { p.*member = on; }); });
    m_renderers.push_back([this, toggle, member] {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(m_controller->form().*member);
    });
    return row;
}

QWidget* PoleEditorScreen::addToggleTile(QWidget* parent, const QString& name, const QString& title,
    char32_t onIcon, char32_t offIcon, QRgb color, const std::function<bool()>& isOn,
    const std::function<QString()>& text, const std::function<void()>& onTap)
{
    auto* tile = new EditorToggleTile(title, onIcon, offIcon, color, parent);
    tile->setObjectName(name);
    connect(tile, &EditorToggleTile::tapped, this, [this, onTap] {
        if (!m_controller->isReadOnly()) {
            onTap();
        }
    });
    m_renderers.push_back([tile, isOn, text] { tile->setState(isOn(), text()); });
    return tile;
}

QWidget* PoleEditorScreen::buildForm()
{
    auto* page = new QWidget(m_pages);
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
    keepFocusInView(m_scroll, [this]() -> QWidget* { return m_saveFade; });
    // Each widget is made where it stays: one moved into place after it was styled is styled again.
    auto* body = new QWidget(m_scroll->viewport());
    m_scroll->setWidget(body);
    body->setObjectName(QStringLiteral("pole_form_body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 100);
    column->setSpacing(24);
    auto f = [this]() -> const Pole& { return m_controller->form(); };

    // 1. Photos.
    QVBoxLayout* photos
        = addSection(column, QStringLiteral("Documentation Photos"), QStringLiteral("pole_section_photos"));
    m_photos = new PolePhotosSection(
        m_controller.get(), {.tiles = photoTileServices(providers())}, photos->parentWidget());
    photos->addWidget(m_photos);
    m_renderers.push_back([this] { m_photos->render(); });

    // 2. Location.
    QVBoxLayout* location
        = addSection(column, QStringLiteral("Location"), QStringLiteral("pole_section_location"));
    QLineEdit* space = addText(location, Text::spaceName, QStringLiteral("pole_form_space"),
        QStringLiteral("Area / Space *"), QStringLiteral("e.g., North Parking, Top of Garage"))
                           .edit;
    QStringListModel* names = addNameSuggestions(
        space, [this](const QString& name) { m_controller->setText(Text::spaceName, name); });
    m_renderers.push_back([this, names] {
        if (names->stringList() != m_controller->spaceNames()) {
            names->setStringList(m_controller->spaceNames());
        }
    });
    addText(location, Text::quantity, QStringLiteral("pole_form_quantity"), QStringLiteral("Pole Quantity *"),
        QString(), QString(), static_cast<int>(Filter::digits));

    // 3. Pole Specs.
    QVBoxLayout* specs
        = addSection(column, QStringLiteral("Pole Specs"), QStringLiteral("pole_section_specs"));
    specs->addWidget(addDropdown(specs->parentWidget(), QStringLiteral("pole_form_material"),
        QStringLiteral("Pole Material"), &Pole::material, &Pole::materialLabel));
    addText(specs, Text::customMaterial, QStringLiteral("pole_form_custom_material"),
        QStringLiteral("Specify Material"), QStringLiteral("Enter custom material type..."), {}, 0,
        [f] { return f().material == PoleMaterial::other; });
    specs->addWidget(addDropdown(specs->parentWidget(), QStringLiteral("pole_form_color"),
        QStringLiteral("Pole Color"), &Pole::color, &Pole::colorLabel));
    addText(specs, Text::customColor, QStringLiteral("pole_form_custom_color"),
        QStringLiteral("Specify Color"), QStringLiteral("Enter custom color..."), {}, 0,
        [f] { return f().color == PoleColor::other; });
    {
        QWidget* shape = addDropdown(specs->parentWidget(), QStringLiteral("pole_form_shape"),
            QStringLiteral("Pole Shape"), &Pole::shape, &Pole::shapeLabel);
        auto* measure = new QWidget(specs->parentWidget());
        auto* measureColumn = new QVBoxLayout(measure);
        measureColumn->setContentsMargins(0, 0, 0, 0);
        CaptionedBox* circumference
            = addText(measureColumn, Text::circumference, QStringLiteral("pole_form_circumference"),
                QStringLiteral("Circumference"), QStringLiteral("e.g. 15.7\""), {}, 0, [f] {
                    return f().shape == PoleShape::round;
                }).box;
        m_renderers.push_back([circumference, f] { circumference->setEnabled(!f().isTapered); });
        addText(measureColumn, Text::width, QStringLiteral("pole_form_width"), QStringLiteral("Width"),
            QStringLiteral("e.g. 4 or 5"), QStringLiteral("in"), static_cast<int>(Filter::decimal),
            [f] { return f().shape == PoleShape::square; });
        addText(measureColumn, Text::dimensions, QStringLiteral("pole_form_dimensions"),
            QStringLiteral("Dimensions"), QStringLiteral("Size details..."), {}, 0,
            [f] { return f().shape == PoleShape::other; });
        specs->addLayout(halves(shape, measure));
    }
    addText(specs, Text::customShape, QStringLiteral("pole_form_custom_shape"),
        QStringLiteral("Describe Shape"), QStringLiteral("e.g. Octagonal, Hexagonal..."), {}, 0,
        [f] { return f().shape == PoleShape::other; });
    addText(specs, Text::height, QStringLiteral("pole_form_height"), QStringLiteral("Pole Height"), QString(),
        QStringLiteral("ft"), static_cast<int>(Filter::decimal));
    addText(specs, Text::mountingHeight, QStringLiteral("pole_form_mounting_height"),
        QStringLiteral("Fixture Mounting Height"), QString(), QStringLiteral("ft"),
        static_cast<int>(Filter::decimal));
    addSwitch(specs, QStringLiteral("pole_form_tapered"), QStringLiteral("Tapered Pole"), &Pole::isTapered);
    {
        auto* tapered = new QWidget(specs->parentWidget());
        auto* row = new QHBoxLayout(tapered);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        const auto isTapered = [f] { return f().isTapered; };
        addText(left, Text::bottomCircumference, QStringLiteral("pole_form_bottom_circumference"),
            QStringLiteral("Bottom Circumference"), QString(), {}, 0, isTapered);
        addText(right, Text::topCircumference, QStringLiteral("pole_form_top_circumference"),
            QStringLiteral("Top Circumference"), QString(), {}, 0, isTapered);
        row->addLayout(left, 1);
        row->addLayout(right, 1);
        specs->addWidget(tapered);
        showWhen(tapered, [f] { return f().isTapered; });
    }
    addText(specs, Text::boltCircle, QStringLiteral("pole_form_bolt_circle"), QStringLiteral("Bolt Circle"),
        QStringLiteral("Bolt to bolt measurements"));

    // 4. Pole Mounting.
    QVBoxLayout* mounting
        = addSection(column, QStringLiteral("Pole Mounting"), QStringLiteral("pole_section_mounting"));
    auto* options = new CaptionedBox(
        QStringLiteral("Mounting Options"), AppTextStyles::smallLabel(), 12, mounting->parentWidget());
    mounting->addWidget(options);
    m_mounting = new MultiSelectChipGroup(8, 8, options);
    m_mounting->setObjectName(QStringLiteral("pole_form_mounting_options"));
    m_mounting->setOptions(enumValues<PoleMountingOption>(), &Pole::mountingOptionLabel);
    connect(m_mounting, &MultiSelectChipGroup::changed, this, [this](const QList<int>& values) {
        const auto chosen = MultiSelectChipGroup::valuesAs<PoleMountingOption>(values);
        m_controller->updateForm([chosen](Pole& p) { p.poleMountingOptions = chosen; });
    });
    m_renderers.push_back([this] {
        m_mounting->setSelected(m_controller->form().poleMountingOptions);
        m_mounting->setEnabled(!m_controller->isReadOnly());
    });
    options->column()->addWidget(m_mounting);
    addText(mounting, Text::customMountingOption, QStringLiteral("pole_form_custom_mounting"),
        QStringLiteral("Specify Other Mounting Option"), QStringLiteral("Enter mounting type..."), {}, 0,
        [f] { return f().poleMountingOptions.contains(PoleMountingOption::other); });

    // 5. Pole Heads.
    QVBoxLayout* heads
        = addSection(column, QStringLiteral("Pole Heads"), QStringLiteral("pole_section_heads"));
    addText(heads, Text::headsPerPole, QStringLiteral("pole_form_heads"), QStringLiteral("Heads per Pole"),
        QString(), {}, static_cast<int>(Filter::digits));
    // Each row's fields are made left to right, one statement each: the Tab order is the order they are
    // made in, and two made as arguments of one call come in whatever order the compiler picks.
    {
        QWidget* type = addDropdown(heads->parentWidget(), QStringLiteral("pole_form_fixture_type"),
            QStringLiteral("Fixture Type"), &Pole::headFixtureType, &Fixture::fixtureTypeLabel);
        QWidget* technology = addDropdown(heads->parentWidget(), QStringLiteral("pole_form_technology"),
            QStringLiteral("Technology"), &Pole::headTechnology, &Pole::technologyLabel);
        heads->addLayout(halves(type, technology));
    }
    addText(heads, Text::customFixtureType, QStringLiteral("pole_form_custom_fixture_type"),
        QStringLiteral("Specify Fixture Type"), QStringLiteral("Enter fixture type..."), {}, 0,
        [f] { return f().headFixtureType == FixtureType::other; });
    {
        QWidget* voltage = addDropdown(heads->parentWidget(), QStringLiteral("pole_form_voltage"),
            QStringLiteral("Voltage"), &Pole::headVoltage, &poleVoltageLabel);
        auto* wattage = new QWidget(heads->parentWidget());
        auto* wattageColumn = new QVBoxLayout(wattage);
        wattageColumn->setContentsMargins(0, 0, 0, 0);
        addText(wattageColumn, Text::wattage, QStringLiteral("pole_form_wattage"), QStringLiteral("Wattage"),
            QString(), QStringLiteral("W"), static_cast<int>(Filter::decimal));
        heads->addLayout(halves(voltage, wattage, Qt::AlignBottom));
    }
    addText(heads, Text::customVoltage, QStringLiteral("pole_form_custom_voltage"),
        QStringLiteral("Specify Voltage"), QStringLiteral("Enter voltage..."), {}, 0,
        [f] { return f().headVoltage == PoleVoltage::other; });
    heads->addWidget(addDropdown(heads->parentWidget(), QStringLiteral("pole_form_color_temp"),
        QStringLiteral("Color Temperature"), &Pole::headColorTemp, &Fixture::colorTemperatureLabel));
    addText(heads, Text::customColorTemp, QStringLiteral("pole_form_custom_color_temp"),
        QStringLiteral("Specify Color Temperature"), QStringLiteral("e.g. 3800K"), {}, 0,
        [f] { return f().headColorTemp == ColorTemperature::other; });
    {
        QWidget* lampType = addDropdown(heads->parentWidget(), QStringLiteral("pole_form_lamp_type"),
            QStringLiteral("Lamp Type"), &Pole::headLampType, &Fixture::lampTypeLabel);
        QWidget* lampBase = addDropdown(heads->parentWidget(), QStringLiteral("pole_form_lamp_base"),
            QStringLiteral("Lamp Base"), &Pole::headLampBase, &Fixture::lampBaseLabel);
        heads->addLayout(halves(lampType, lampBase));
    }
    addText(heads, Text::customLampType, QStringLiteral("pole_form_custom_lamp_type"),
        QStringLiteral("Specify Lamp Type"), QStringLiteral("Enter lamp type..."), {}, 0,
        [f] { return f().headLampType == LampType::other; });
    addText(heads, Text::customLampBase, QStringLiteral("pole_form_custom_lamp_base"),
        QStringLiteral("Specify Lamp Base"), QStringLiteral("Enter lamp base..."), {}, 0,
        [f] { return f().headLampBase == LampBaseType::other; });
    {
        auto* lamps = new QWidget(heads->parentWidget());
        auto* lampsColumn = new QVBoxLayout(lamps);
        lampsColumn->setContentsMargins(0, 0, 0, 0);
        addText(lampsColumn, Text::lamps, QStringLiteral("pole_form_lamps"),
            QStringLiteral("Lamps per Fixture"), QString(), {}, static_cast<int>(Filter::digits));
        heads->addLayout(halves(lamps,
            addDropdown(heads->parentWidget(), QStringLiteral("pole_form_control_type"),
                QStringLiteral("Control Type"), &Pole::headControlType, &Fixture::controlTypeLabel),
            Qt::AlignBottom));
    }
    addText(heads, Text::customControlType, QStringLiteral("pole_form_custom_control_type"),
        QStringLiteral("Specify Control Type"), QStringLiteral("Enter control type..."), {}, 0,
        [f] { return f().headControlType == ControlType::other; });
    heads->addWidget(addDropdown(heads->parentWidget(), QStringLiteral("pole_form_conduit_type"),
        QStringLiteral("Conduit Type"), &Pole::headConduitType, &Fixture::conduitTypeLabel));
    addText(heads, Text::customConduitType, QStringLiteral("pole_form_custom_conduit_type"),
        QStringLiteral("Specify Conduit Type"), QStringLiteral("Enter conduit type..."), {}, 0,
        [f] { return f().headConduitType == ConduitType::other; });
    {
        QWidget* emergency = addToggleTile(
            heads->parentWidget(), QStringLiteral("pole_form_emergency"), QStringLiteral("Emergency"),
            AppIcons::checkCircle, AppIcons::warning, AppColors::error, [f] { return f().headHasEmergency; },
            [] { return QStringLiteral("Emergency"); },
            [this] { m_controller->updateForm([](Pole& p) { p.headHasEmergency = !p.headHasEmergency; }); });
        QWidget* sensors = addToggleTile(
            heads->parentWidget(), QStringLiteral("pole_form_sensors"), QStringLiteral("Sensors"),
            AppIcons::checkCircle, AppIcons::eye, AppColors::goldDeep,
            [f] { return !f().headSensors.isEmpty(); },
            [f] {
                const auto n = f().headSensors.size();
                return n == 0 ? QStringLiteral("Sensors") : QStringLiteral("Sensors (%1)").arg(n);
            },
            [this] { runDetached(openSensors(), lcPoleScreen, "[PoleEditor] Sensors sheet failed:"); });
        heads->addSpacing(8);
        heads->addLayout(halves(emergency, sensors));
    }
    addText(heads, Text::fixtureFootprint, QStringLiteral("pole_form_footprint"),
        QStringLiteral("Fixture Dimensions"), QStringLiteral("e.g., 2x4, 1x4"));
    m_focusBeforeFloods
        = addText(heads, Text::fixturePartNumber, QStringLiteral("pole_form_fixture_part_number"),
            QStringLiteral("Fixture Part Number"), QStringLiteral("Model/part number..."))
              .edit;

    // 6. Pole Floods.
    QVBoxLayout* floods
        = addSection(column, QStringLiteral("Pole Floods"), QStringLiteral("pole_section_floods"));
    floods->addWidget(
        italicNote(QStringLiteral("Additional fixtures mounted partway up the pole (not at the top)"),
            floods->parentWidget()));
    m_floodColumn = new QVBoxLayout;
    m_floodColumn->setSpacing(12);
    floods->addLayout(m_floodColumn);
    m_noFloods = new TintedBox(Qt::transparent, QColor(AppColors::border), 12, floods->parentWidget());
    m_noFloods->setObjectName(QStringLiteral("pole_no_floods"));
    {
        auto* inner = new QVBoxLayout(m_noFloods);
        inner->setContentsMargins(16, 20, 16, 20);
        auto* none = italicNote(QStringLiteral("No floods added"), m_noFloods);
        none->setAlignment(Qt::AlignCenter);
        inner->addWidget(none);
    }
    floods->addWidget(m_noFloods);
    m_addFlood = new QPushButton(QStringLiteral("Add Flood"), floods->parentWidget());
    m_addFlood->setObjectName(QStringLiteral("pole_form_add_flood"));
    m_addFlood->setProperty("variant", "outlined");
    m_addFlood->setMaximumWidth(320);
    m_addFlood->setIcon(
        phosphorGlyphIcon(AppIcons::plus, 18, 16, AppColors::textPrimary, devicePixelRatioF()));
    connect(m_addFlood, &QPushButton::clicked, this, [this] { m_controller->addFlood(); });
    floods->addWidget(m_addFlood, 0, Qt::AlignHCenter);

    // 7. Base.
    QVBoxLayout* base = addSection(column, QStringLiteral("Base"), QStringLiteral("pole_section_base"));
    base->addWidget(addDropdown(base->parentWidget(), QStringLiteral("pole_form_base_type"),
        QStringLiteral("Base Type"), &Pole::baseType, &Pole::baseTypeLabel));
    addText(base, Text::customBaseType, QStringLiteral("pole_form_custom_base_type"),
        QStringLiteral("Specify Base Type"), QStringLiteral("Enter base type..."), {}, 0,
        [f] { return f().baseType == PoleBaseType::other; });
    addText(base, Text::baseHeight, QStringLiteral("pole_form_base_height"), QStringLiteral("Base Height"),
        QString(), QStringLiteral("in"), static_cast<int>(Filter::decimal));

    // 8. Condition.
    QVBoxLayout* condition
        = addSection(column, QStringLiteral("Condition"), QStringLiteral("pole_section_condition"));
    addSwitch(condition, QStringLiteral("pole_form_corrosion"), QStringLiteral("Noticeable Corrosion"),
        &Pole::hasCorrosion);
    addSwitch(condition, QStringLiteral("pole_form_handhole"), QStringLiteral("Missing Handhole Cover"),
        &Pole::missingHandholeCover);
    addSwitch(condition, QStringLiteral("pole_form_base_cover"), QStringLiteral("Missing Base Cover"),
        &Pole::missingBaseCover);
    // Under the switches its hint alone would not say what the box is for once it holds text.
    auto* otherDamage
        = PoleFormFields::fieldBox(QStringLiteral("Other Damage"), QString(), condition->parentWidget());
    otherDamage->setObjectName(QStringLiteral("pole_form_other_damage_box"));
    condition->addWidget(otherDamage);
    addLongText(otherDamage->column(), Text::otherDamage, QStringLiteral("pole_form_other_damage"),
        QStringLiteral("Describe any other damage observed..."), 2);

    // 9. Photocells.
    QVBoxLayout* photocells
        = addSection(column, QStringLiteral("Photocells"), QStringLiteral("pole_section_photocells"));
    addSwitch(photocells, QStringLiteral("pole_form_photocell"), QStringLiteral("Has Photocell"),
        &Pole::hasPhotocell);
    {
        auto* selector = new QWidget(photocells->parentWidget());
        auto* row = new QHBoxLayout(selector);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (bool individual : {true, false}) {
            const QString label = individual ? QStringLiteral("Individual") : QStringLiteral("Circuit");
            auto* part = makeBoxButton(label, AppIcons::none,
                {QColor(AppColors::surface), QColor(AppColors::border), QColor(AppColors::textSecondary), 8,
                    14, 600, 16, 12},
                selector);
            part->setObjectName(individual ? QStringLiteral("pole_form_photocell_individual")
                                           : QStringLiteral("pole_form_photocell_circuit"));
            connect(part, &TintedBox::tapped, this, [this, individual] {
                m_controller->updateForm([individual](Pole& p) { p.photocellIndividual = individual; });
            });
            auto* text = part->findChild<QLabel*>(QStringLiteral("label"));
            m_renderers.push_back([this, part, text, individual] {
                const bool on = m_controller->form().photocellIndividual == individual;
                part->setColors(on ? AppColors::withAlpha(AppColors::gold, 0.15) : QColor(AppColors::surface),
                    on ? QColor(AppColors::gold) : QColor(AppColors::border));
                QPalette palette = text->palette();
                palette.setColor(
                    QPalette::WindowText, on ? QColor(AppColors::gold) : QColor(AppColors::textSecondary));
                text->setPalette(palette);
            });
            row->addWidget(part, 1);
            m_focusBeforeAssigned = part;
        }
        photocells->addWidget(selector);
        showWhen(selector, [f] { return f().hasPhotocell; });
    }

    // 10. Assigned Fixtures.
    QVBoxLayout* assigned
        = addSection(column, QStringLiteral("Assigned Fixtures"), QStringLiteral("pole_section_assigned"));
    m_assignedColumn = new QVBoxLayout;
    m_assignedColumn->setSpacing(8);
    assigned->addLayout(m_assignedColumn);
    m_assign = new QPushButton(QStringLiteral("Assign"), assigned->parentWidget());
    m_assign->setObjectName(QStringLiteral("pole_form_assign"));
    m_assign->setProperty("variant", "outlined");
    m_assign->setMaximumWidth(320);
    m_assign->setIcon(phosphorGlyphIcon(AppIcons::plus, 18, 16, AppColors::textPrimary, devicePixelRatioF()));
    connect(m_assign, &QPushButton::clicked, this,
        [this] { runDetached(assignFixtures(), lcPoleScreen, "[PoleEditor] Assign fixtures failed:"); });
    assigned->addWidget(m_assign, 0, Qt::AlignHCenter);

    // 11. Notes.
    QVBoxLayout* notes = addSection(column, QStringLiteral("Notes"), QStringLiteral("pole_section_notes"));
    addLongText(notes, Text::notes, QStringLiteral("pole_form_notes"),
        QStringLiteral("Any additional observations..."), 3);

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
    m_saveFade = new FadeInOnMount(m_save, page);
    m_saveFade->setObjectName(QStringLiteral("pole_form_save_fade"));
    page->installEventFilter(this);
    return page;
}

bool PoleEditorScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The button floats over the form's lower right corner, wherever the form is laid out.
    if (watched == m_formPage && event->type() == QEvent::Resize) {
        placeSaveButton();
    }
    return Screen::eventFilter(watched, event);
}

void PoleEditorScreen::placeSaveButton()
{
    if (!m_saveFade) {
        return;
    }
    const QSize hint = m_saveFade->sizeHint();
    m_saveBand->setFixedHeight(m_saveFade->isVisibleTo(m_formPage) ? hint.height() + 32 : 0);
    m_saveFade->setGeometry(m_formPage->width() - hint.width() - 16,
        m_formPage->height() - hint.height() - 16, hint.width(), hint.height());
    m_saveFade->raise();
}

void PoleEditorScreen::render()
{
    const PoleEditorController& c = *m_controller;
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
    m_rendering = true;
    m_appBar->setTitle(c.isNew() ? QStringLiteral("Add Pole") : QStringLiteral("Edit Pole"));
    const bool saved = c.savedAsTemplate();
    m_templateAction->setText(saved ? QStringLiteral("Saved as Template")
                                    : (c.hasTemplate() ? QStringLiteral("Save as New Template")
                                                       : QStringLiteral("Save as Template")));
    m_templateAction->setIcon(phosphorGlyphIcon(saved ? AppIcons::checkCircle : AppIcons::templates, 18, 16,
        saved ? AppColors::live : AppColors::gold, devicePixelRatioF()));
    m_templateAction->setStyleSheet(saved ? QStringLiteral("color: #4CAF50;") : QString());
    for (const auto& renderer : m_renderers) {
        renderer();
    }
    renderFloods();
    renderAssigned();
    m_addFlood->setEnabled(!c.isReadOnly());
    m_assign->setEnabled(!c.isReadOnly());
    m_save->setText(c.isSaving() ? QStringLiteral("Saving...") : QStringLiteral("Save Pole"));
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
    m_saveFade->adjustSize();
    placeSaveButton();
    m_rendering = false;
}

void PoleEditorScreen::renderFloods()
{
    const QList<PoleFlood>& floods = m_controller->floods();
    // A row removed from the keyboard takes the focus with it: hand it to the row that takes its place.
    int focusedAt = -1;
    bool focusRing = false;
    for (int i = 0; i < m_floodColumn->count(); ++i) {
        if (auto* row = qobject_cast<PoleFloodRow*>(m_floodColumn->itemAt(i)->widget());
            row && row->hasFocus()) {
            const bool kept = std::any_of(
                floods.cbegin(), floods.cend(), [row](const PoleFlood& f) { return f.id == row->floodId(); });
            focusedAt = kept ? -1 : i;
            focusRing = row->showsFocusRing();
        }
    }
    QSet<QString> ids;
    bool moved = false;
    for (int i = 0; i < floods.size(); ++i) {
        const PoleFlood& flood = floods[i];
        ids.insert(flood.id);
        PoleFloodRow* row = m_floodRows.value(flood.id);
        if (!row) {
            row = new PoleFloodRow(flood, i, m_controller->isReadOnly(), m_floodColumn->parentWidget());
            connect(row, &PoleFloodRow::changed, this,
                [this](const PoleFlood& f) { m_controller->changeFlood(f); });
            connect(row, &PoleFloodRow::duplicateRequested, this,
                [this](const QString& id) { m_controller->duplicateFlood(id); });
            connect(row, &PoleFloodRow::removeRequested, this,
                [this](const QString& id) { m_controller->removeFlood(id); });
            m_floodRows.insert(flood.id, row);
            moved = true;
        }
        row->setIndex(i);
        row->setReadOnly(m_controller->isReadOnly());
        if (m_floodColumn->indexOf(row) != i) {
            m_floodColumn->removeWidget(row);
            m_floodColumn->insertWidget(i, row);
            moved = true;
        }
    }
    for (auto it = m_floodRows.begin(); it != m_floodRows.end();) {
        if (!ids.contains(it.key())) {
            PoleFloodRow* row = it.value();
            row->hide();
            row->deleteLater();
            m_floodColumn->removeWidget(row);
            it = m_floodRows.erase(it);
        } else {
            ++it;
        }
    }
    m_noFloods->setVisible(floods.isEmpty());
    if (moved) {
        chainFloodFocus();
    }
    if (focusedAt >= 0) {
        QWidget* next = focusedAt < floods.size()
            ? static_cast<QWidget*>(m_floodRows.value(floods[focusedAt].id))
            : static_cast<QWidget*>(m_addFlood);
        next->setFocus(focusRing ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
}

void PoleEditorScreen::chainFloodFocus()
{
    // Rows are made after the form and move when floods are duplicated or removed: put their stops
    // back between the heads and "Add Flood", in list order.
    QWidget* previous = m_focusBeforeFloods;
    for (const PoleFlood& flood : m_controller->floods()) {
        if (PoleFloodRow* row = m_floodRows.value(flood.id)) {
            for (QWidget* stop : row->focusStops()) {
                QWidget::setTabOrder(previous, stop);
                previous = stop;
            }
        }
    }
    QWidget::setTabOrder(previous, m_addFlood);
}

void PoleEditorScreen::renderAssigned()
{
    // A fixture saved in its own editor comes back with the same id: what its card shows counts too.
    QStringList shown;
    for (const Fixture& f : m_controller->assignedFixtures()) {
        shown.append(f.id + QLatin1Char('\n') + f.roomName + QLatin1Char('\n')
            + Fixture::fixtureTypeLabel(f.fixtureType));
    }
    if (shown == m_assignedShown) {
        return;
    }
    m_assignedShown = shown;
    // A card unassigned from the keyboard takes the focus with it: hand it to the card that takes its place.
    int focusedAt = -1;
    bool focusRing = false;
    for (int i = 0; i < m_assignedColumn->count(); ++i) {
        if (auto* card = qobject_cast<AssignedFixtureCard*>(m_assignedColumn->itemAt(i)->widget());
            card && card->hasFocus()) {
            focusedAt = i;
            focusRing = card->showsFocusRing();
        }
    }
    while (QLayoutItem* item = m_assignedColumn->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    QWidget* parent = m_assignedColumn->parentWidget();
    QList<AssignedFixtureCard*> cards;
    if (shown.isEmpty()) {
        auto* none = italicNote(QStringLiteral("No fixtures assigned to this pole"), parent);
        none->setObjectName(QStringLiteral("pole_no_assigned"));
        none->setContentsMargins(0, 16, 0, 16);
        none->setAlignment(Qt::AlignCenter);
        m_assignedColumn->addWidget(none);
    }
    QWidget* previous = m_focusBeforeAssigned;
    for (const Fixture& fixture : m_controller->assignedFixtures()) {
        auto* card = new AssignedFixtureCard(fixture, parent);
        connect(card, &AssignedFixtureCard::removed, this,
            [this](const QString& id) { m_controller->unassignFixture(id); });
        connect(card, &AssignedFixtureCard::opened, this, [this](const QString& id) {
            runDetached(openFixture(id), lcPoleScreen, "[PoleEditor] Fixture editor failed:");
        });
        m_assignedColumn->addWidget(card);
        // Made after the form: without this the cards would come last on Tab, after the notes.
        QWidget::setTabOrder(previous, card);
        previous = card;
        cards.append(card);
    }
    QWidget::setTabOrder(previous, m_assign);
    if (focusedAt >= 0) {
        QWidget* next = cards.isEmpty() ? static_cast<QWidget*>(m_assign)
                                        : cards[std::min<int>(focusedAt, cards.size() - 1)];
        next->setFocus(focusRing ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
}

QCoro::Task<> PoleEditorScreen::openSensors()
{
    auto showing = showSensorsSheet(
        this, QStringLiteral("pole"), [this] { return m_controller->form().headSensors; },
        [this](const QList<SensorType>& chosen) {
            m_controller->updateForm([chosen](Pole& p) { p.headSensors = chosen; });
        });
    co_await showing;
}

QCoro::Task<> PoleEditorScreen::assignFixtures()
{
    QPointer<PoleEditorScreen> self(this);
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
    if (!self || !result.isValid()) {
        co_return;
    }
    const QStringList ids = result.toStringList();
    QList<Fixture> chosen;
    for (const Fixture& f : candidates) {
        if (ids.contains(f.id)) {
            chosen.append(f);
        }
    }
    m_controller->setAssignedFixtures(chosen);
}

QCoro::Task<> PoleEditorScreen::openFixture(QString fixtureId)
{
    QPointer<PoleEditorScreen> self(this);
    auto task = push(AppRoutes::fixtureLocation(
        m_controller->projectId(), m_controller->areaId(), fixtureId, m_controller->isCloud()));
    const QVariant result = co_await task;
    if (self && result.toBool()) {
        m_controller->loadAreaFixtures();
    }
}
