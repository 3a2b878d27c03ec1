/*
 * Builds a form in a bottom sheet and ties it to a controller that holds the entered values. Input
 * goes one way, from a widget's signal to a controller setter; the controller's changed signal
 * then runs refresh, which sets selections, errors and visibility from the controller again. The
 * typed texts are the exception: they are read from the controller once, when a field is built.
 * Choosing, taking and storing photos and keeping the finished area are coroutines, which check
 * after waiting that the sheet still exists. submit ends the form by handing the area to the
 * sheet's route, from where showAreaFormSheet returns it to its caller.
 */
#include "ui/areaform/AreaFormSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/photos/PhotoFiles.h"
#include "core/providers/ProviderContainer.h"
#include "core/tasks/Detached.h"
#include "model/EnumTable.h"
#include "ui/areaform/SegmentedChoice.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/CircularProgressIndicator.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TabOrder.h"
#include "ui/widgets/TextAreaHeight.h"
#include "ui/widgets/TintedBox.h"

Q_LOGGING_CATEGORY(lcAreaForm, "vorda.areaform")

namespace {

using Text = AreaFormController::Text;

// The order is that of the segments in buildForm: a chosen index is looked up here, and refresh
// turns the type back into an index. Segment 2, "Panel", is electricalPanel at position 2. Reorder
// both or neither.
const QList<AreaType> kTypes{AreaType::interior, AreaType::exterior, AreaType::electricalPanel};

} // namespace

// The controller gets its files from m_services, not from the parameter, which has been moved from
// by then. This works because m_services is declared before m_controller and so is initialized
// first; keep that order in the header.
AreaFormSheet::AreaFormSheet(Services services, QString projectId, std::optional<QString> projectName,
    std::optional<Area> area, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_controller(new AreaFormController(
          std::move(projectId), std::move(projectName), std::move(area), m_services.files, this))
{
    setObjectName(QStringLiteral("area_form"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeSheetHandle(QColor(AppColors::border), this), 0, Qt::AlignHCenter);
    column->addWidget(buildHeader());
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(AppColors::border).name()));
    column->addWidget(divider);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("area_form_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from field to field; the scroll area follows the focus and is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(buildForm());
    // These two lines must follow setWidget, which turns the form's background filling on. With it
    // off, the sheet's own background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->widget()->setAutoFillBackground(false);
    // The signal reports focus changes in the whole application, so those outside the form are
    // filtered out. A focused field is scrolled into view with 24 pixels to spare above or below.
    // The scroll area is the connection's context, which ends the connection when it is destroyed.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        if (now && scroll->widget()->isAncestorOf(now))
            scroll->ensureWidgetVisible(now, 0, 24);
    });
    // Only the scroll area stretches, so the header and the buttons stay in place while the form
    // scrolls between them.
    column->addWidget(scroll, 1);
    column->addWidget(buildButtons());
    connect(m_controller, &AreaFormController::changed, this, &AreaFormSheet::refresh);
    // The build methods leave titles, selections and visibility unset, so the first refresh is
    // called by hand, once every widget it touches exists.
    refresh();
    m_name->setFocus(Qt::OtherFocusReason);
}

// Title and subtitle start empty and the door icon is provisional: refresh sets them from the
// controller. The close button dismisses the route without an area and, unlike Escape, without
// asking about unsaved input.
QWidget* AreaFormSheet::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 12, 12, 14);
    row->setSpacing(12);
    m_iconTile = makeIconTile(AppIcons::door, AppColors::gold, AppColors::withAlpha(AppColors::gold, 0.12),
        Qt::transparent, 40, 10, header);
    m_iconTile->setObjectName(QStringLiteral("area_form_icon"));
    row->addWidget(m_iconTile);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new PlainLabel(QString(), AppTextStyles::title().withSize(18), header);
    m_title->setObjectName(QStringLiteral("area_form_title"));
    titles->addWidget(m_title);
    m_subtitle = new PlainLabel(QString(), AppTextStyles::optionLabel(), header);
    m_subtitle->setObjectName(QStringLiteral("area_form_subtitle"));
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    auto* close = new TintedBox(Qt::transparent, Qt::transparent, 8, header);
    close->setObjectName(QStringLiteral("area_form_close"));
    close->setTappable(true);
    close->setAccessibleName(QStringLiteral("Close"));
    auto* closeLayout = new QHBoxLayout(close);
    closeLayout->setContentsMargins(8, 8, 8, 8);
    closeLayout->addWidget(new PhosphorIcon(AppIcons::close, 18, AppColors::textSecondary, close));
    connect(close, &TintedBox::tapped, this, [this] { dismissRoute(this); });
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// The field takes its text from the controller here and is not written by refresh, so typing never
// moves the cursor through an echo. textEdited reports only the user's edits, not setText. Return
// in any of these fields submits the form.
QLineEdit* AreaFormSheet::lineField(Text field, const QString& name, const QString& hint, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setText(m_controller->text(field));
    AppTextStyles::input().applyTo(edit);
    connect(edit, &QLineEdit::textEdited, this,
        [this, field](const QString& text) { m_controller->setText(field, text); });
    connect(edit, &QLineEdit::returnPressed, this, &AreaFormSheet::submit);
    return edit;
}

// The text is set before the connection is made, because textChanged, unlike a line edit's
// textEdited, also fires for text set by code. Return starts a new line here instead of
// submitting, and Tab leaves the field.
QPlainTextEdit* AreaFormSheet::textArea(
    Text field, const QString& name, const QString& hint, int lines, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setPlainText(m_controller->text(field));
    edit->setTabChangesFocus(true);
    AppTextStyles::input().applyTo(edit);
    fixTextAreaLines(edit, lines);
    connect(edit, &QPlainTextEdit::textChanged, this,
        [this, field, edit] { m_controller->setText(field, edit->toPlainText()); });
    return edit;
}

// Adding the field to the column makes the group its parent, whatever parent it was created with,
// so hiding the group hides heading and field together. labelOut hands back the heading for a
// caller that changes it later, as the name's does with the controller's nameLabel.
QWidget* AreaFormSheet::labelled(const QString& label, QWidget* field, QWidget* parent, PlainLabel** labelOut)
{
    auto* group = new QWidget(parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new PlainLabel(label, AppTextStyles::sectionHeader(), group);
    column->addWidget(heading);
    column->addWidget(field);
    if (labelOut)
        *labelOut = heading;
    return group;
}

// The fields of all three types are built at once, and refresh shows those of the current type. A
// switch of type only hides widgets, so text typed under one type is still in its field when the
// user returns to it.
QWidget* AreaFormSheet::buildForm()
{
    auto* form = new QWidget(this);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(18);

    m_type = new SegmentedChoice({{QStringLiteral("Interior"), AppIcons::areaType(AreaType::interior), {},
                                      QStringLiteral("area_form_type_interior")},
                                     {QStringLiteral("Exterior"), AppIcons::areaType(AreaType::exterior), {},
                                         QStringLiteral("area_form_type_exterior")},
                                     {QStringLiteral("Panel"), AppIcons::areaType(AreaType::electricalPanel),
                                         {}, QStringLiteral("area_form_type_panel")}},
        form);
    connect(
        m_type, &SegmentedChoice::chosen, this, [this](int i) { m_controller->setAreaType(kTypes.at(i)); });
    column->addWidget(labelled(QStringLiteral("TYPE"), m_type, form));

    auto* nameBox = new QWidget(form);
    auto* nameColumn = new QVBoxLayout(nameBox);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(6);
    m_name = lineField(Text::name, QStringLiteral("area_form_name"), QString(), nameBox);
    nameColumn->addWidget(m_name);
    m_nameError
        = new PlainLabel(QString(), AppTextStyles::meta().withSize(12).withColor(AppColors::error), nameBox);
    m_nameError->setObjectName(QStringLiteral("area_form_name_error"));
    nameColumn->addWidget(m_nameError);
    // The heading is empty here because refresh fills it from the controller, along with the
    // placeholder.
    column->addWidget(labelled(QString(), nameBox, form, &m_nameLabel));

    m_floorGroup = labelled(QStringLiteral("FLOOR / LEVEL"),
        lineField(Text::floor, QStringLiteral("area_form_floor"), QStringLiteral("e.g., 1st Floor, Basement"),
            form),
        form);
    column->addWidget(m_floorGroup);
    m_descriptionGroup = labelled(QStringLiteral("DESCRIPTION"),
        textArea(Text::description, QStringLiteral("area_form_description"),
            QStringLiteral("e.g., North Parking, Sidewalk"), 2, form),
        form);
    column->addWidget(m_descriptionGroup);
    m_panelGroup = buildPanelFields(form);
    column->addWidget(m_panelGroup);
    column->addStretch(1);
    return form;
}

QWidget* AreaFormSheet::buildPanelFields(QWidget* parent)
{
    auto* group = new QWidget(parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    m_location = new SegmentedChoice(
        {{QStringLiteral("Interior"), AppIcons::door, {}, QStringLiteral("area_form_location_interior")},
            {QStringLiteral("Exterior"), AppIcons::tree, {}, QStringLiteral("area_form_location_exterior")}},
        group);
    connect(m_location, &SegmentedChoice::chosen, this,
        [this](int i) { m_controller->setPanelIsInterior(i == 0); });
    column->addWidget(labelled(QStringLiteral("LOCATION"), m_location, group));

    auto* ratings = new QHBoxLayout;
    ratings->setSpacing(12);
    const auto combo = [&](const QString& name, const QStringList& labels) {
        auto* box = new QComboBox(group);
        box->setObjectName(name);
        box->setPlaceholderText(QStringLiteral("Select"));
        box->addItems(labels);
        // With no current item the box shows its "Select" placeholder. refresh uses the same -1
        // for a rating that is not set.
        box->setCurrentIndex(-1);
        AppTextStyles::input().applyTo(box);
        return box;
    };
    // The rows follow enumValues, so a row number is also a position in that list: the handlers
    // below read the value back with at(i), and refresh finds the row with enumIndex. Sorting or
    // filtering the labels would break both.
    QStringList voltages;
    for (PanelVoltage v : enumValues<PanelVoltage>())
        voltages << enumLabel(v);
    QStringList amperages;
    for (PanelAmperage a : enumValues<PanelAmperage>())
        amperages << enumLabel(a);
    m_voltage = combo(QStringLiteral("area_form_voltage"), voltages);
    m_amperage = combo(QStringLiteral("area_form_amperage"), amperages);
    // activated fires only when the user picks a row, so the setCurrentIndex calls in refresh do
    // not come back as input.
    connect(m_voltage, &QComboBox::activated, this,
        [this](int i) { m_controller->setPanelVoltage(enumValues<PanelVoltage>().at(i)); });
    connect(m_amperage, &QComboBox::activated, this,
        [this](int i) { m_controller->setPanelAmperage(enumValues<PanelAmperage>().at(i)); });
    ratings->addWidget(labelled(QStringLiteral("VOLTAGE"), m_voltage, group), 1);
    ratings->addWidget(labelled(QStringLiteral("AMPERAGE"), m_amperage, group), 1);
    column->addLayout(ratings);
    // Both custom fields stand below the two boxes without a heading and are visible only while
    // the matching rating is "other".
    m_customVoltage = lineField(Text::customVoltage, QStringLiteral("area_form_custom_voltage"),
        QStringLiteral("Enter custom voltage"), group);
    column->addWidget(m_customVoltage);
    m_customAmperage = lineField(Text::customAmperage, QStringLiteral("area_form_custom_amperage"),
        QStringLiteral("Enter custom amperage"), group);
    column->addWidget(m_customAmperage);

    // Segment 0 is single phase and segment 1 three phase, here and in refresh. A phase may be
    // unset, which refresh shows as no selection.
    m_phase = new SegmentedChoice(
        {{QStringLiteral("Single"), 0, QStringLiteral("1"), QStringLiteral("area_form_phase_single")},
            {QStringLiteral("Three Phase"), 0, QStringLiteral("3"), QStringLiteral("area_form_phase_three")}},
        group);
    connect(m_phase, &SegmentedChoice::chosen, this, [this](int i) {
        m_controller->setPanelPhase(i == 0 ? PanelPhase::singlePhase : PanelPhase::threePhase);
    });
    column->addWidget(labelled(QStringLiteral("PHASE"), m_phase, group));
    // "No" comes first so that the index equals the flag: 0 is false, 1 is true. There is no unset
    // state, so one of the two is selected after a refresh.
    m_surge = new SegmentedChoice({{QStringLiteral("No"), 0, {}, QStringLiteral("area_form_surge_no")},
                                      {QStringLiteral("Yes"), 0, {}, QStringLiteral("area_form_surge_yes")}},
        group);
    connect(m_surge, &SegmentedChoice::chosen, this,
        [this](int i) { m_controller->setHasSurgeProtection(i == 1); });
    column->addWidget(labelled(QStringLiteral("SURGE PROTECTION"), m_surge, group));
    column->addWidget(labelled(QStringLiteral("BREAKERS"),
        textArea(Text::breakers, QStringLiteral("area_form_breakers"),
            QStringLiteral("e.g., 20A x 10, 30A x 4, 50A x 2"), 2, group),
        group));
    column->addWidget(buildPhotos(group));
    column->addWidget(labelled(QStringLiteral("NOTES"),
        textArea(Text::notes, QStringLiteral("area_form_notes"),
            QStringLiteral("Additional notes about this panel"), 3, group),
        group));
    return group;
}

// The photo row starts with the add tile and ends with a stretch; refreshPhotos puts the photos
// between them and relies on that order.
QWidget* AreaFormSheet::buildPhotos(QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("area_form_photos"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new PhosphorIcon(AppIcons::camera, 13, AppColors::textSecondary, block));
    header->addWidget(new PlainLabel(QStringLiteral("PANEL PHOTOS"), AppTextStyles::sectionHeader(), block));
    header->addStretch(1);
    m_busy = new CircularProgressIndicator(QColor(AppColors::gold), block);
    m_busy->setObjectName(QStringLiteral("area_form_photos_busy"));
    m_busy->setFixedSize(16, 16);
    header->addWidget(m_busy);
    column->addLayout(header);
    m_photoRow = new QWidget(block);
    m_photoRow->setFixedHeight(80);
    m_photoLayout = new QHBoxLayout(m_photoRow);
    m_photoLayout->setContentsMargins(0, 0, 0, 0);
    m_photoLayout->setSpacing(8);
    m_addPhoto = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 10, m_photoRow);
    m_addPhoto->setObjectName(QStringLiteral("area_form_add_photo"));
    m_addPhoto->setTappable(true);
    m_addPhoto->setAccessibleName(QStringLiteral("Add panel photo"));
    m_addPhoto->setFixedSize(80, 80);
    auto* addColumn = new QVBoxLayout(m_addPhoto);
    addColumn->setContentsMargins(0, 14, 0, 14);
    addColumn->setSpacing(4);
    addColumn->addWidget(
        new PhosphorIcon(AppIcons::plus, 20, AppColors::gold, m_addPhoto), 0, Qt::AlignHCenter);
    auto* addLabel = new PlainLabel(
        QStringLiteral("Add"), AppTextStyles::meta().withSize(12).withColor(AppColors::gold), m_addPhoto);
    addLabel->setAlignment(Qt::AlignCenter);
    addColumn->addWidget(addLabel);
    // A tap is ignored while the controller is busy, that is, while addPhotos is taking and
    // storing pictures. The slot cannot wait for a coroutine, so it is started detached, with a
    // category and message for logging a failure.
    connect(m_addPhoto, &TintedBox::tapped, this, [this] {
        if (m_controller->isBusy())
            return;
        runDetached(showPhotoSources(), lcAreaForm, "[AreaForm] Adding panel photos failed:");
    });
    // Without any source there is nothing to add from, so the tile is hidden for the sheet's
    // lifetime. Photos the area already has are still shown and can be removed.
    m_addPhoto->setVisible(!m_services.sources.isEmpty());
    m_photoLayout->addWidget(m_addPhoto);
    m_photoLayout->addStretch(1);
    column->addWidget(m_photoRow);
    m_photoHint = new PlainLabel(
        QStringLiteral("Tap + Add to capture panel photos"), AppTextStyles::meta().withSize(12), block);
    m_photoHint->setObjectName(QStringLiteral("area_form_photo_hint"));
    column->addWidget(m_photoHint);
    return block;
}

// Whether the form edits or creates is read once here; refresh does not touch the buttons, so it
// must be settled when the controller is constructed.
QWidget* AreaFormSheet::buildButtons()
{
    auto* bar = new QWidget(this);
    keepClearOfSnackBars(bar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 18);
    row->setSpacing(12);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    cancel->setObjectName(QStringLiteral("area_form_cancel"));
    cancel->setProperty("variant", "outlined");
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setMinimumHeight(48);
    connect(cancel, &QPushButton::clicked, this, [this] { dismissRoute(this); });
    auto* save = new QPushButton(
        m_controller->isEditing() ? QStringLiteral("Save Changes") : QStringLiteral("Create"), bar);
    save->setObjectName(QStringLiteral("area_form_save"));
    save->setCursor(Qt::PointingHandCursor);
    save->setMinimumHeight(48);
    save->setIcon(phosphorGlyphIcon(
        m_controller->isEditing() ? AppIcons::check : AppIcons::plus, 18, 16, AppColors::background));
    connect(save, &QPushButton::clicked, this, &AreaFormSheet::submit);
    // The spare width is split one to two. In a sheet 580 wide, 528 remain after the margins of 20
    // and the gap of 12, which gives Cancel about 176 and the save button 352.
    row->addWidget(cancel, 1);
    row->addWidget(save, 2);
    return bar;
}

// Brings the widgets in line with the controller as a whole instead of tracking what changed, so a
// new controller value needs only a line here. Slow or disruptive parts guard themselves: the
// photos are rebuilt and the sheet refitted only when needed.
void AreaFormSheet::refresh()
{
    const AreaType type = m_controller->areaType();
    const bool panel = type == AreaType::electricalPanel;
    m_title->setText(m_controller->title());
    m_subtitle->setText(m_controller->subtitle());
    if (auto* glyph = m_iconTile->findChild<QLabel*>()) {
        // An edited area shows the edit icon whatever its type; for a new one the icon follows the
        // type chosen.
        const char32_t icon = m_controller->isEditing() ? AppIcons::edit : AppIcons::areaType(type);
        // The tile's glyph is a PlainLabel: QLabel's own setText would be undone at its next resize.
        if (auto* phosphor = qobject_cast<PhosphorIcon*>(glyph))
            phosphor->setCodePoint(icon);
        else if (auto* plain = qobject_cast<PlainLabel*>(glyph))
            plain->setText(QString::fromUcs4(&icon, 1));
        else
            glyph->setText(QString::fromUcs4(&icon, 1));
    }
    m_type->setSelected(int(kTypes.indexOf(type)));
    m_nameLabel->setText(m_controller->nameLabel());
    m_name->setPlaceholderText(m_controller->nameHint());
    const std::optional<QString>& error = m_controller->nameError();
    m_nameError->setText(error.value_or(QString()));
    m_nameError->setVisible(error.has_value());
    // Compared before m_typeShown is overwritten. It starts empty, and an empty optional differs
    // from every type, so the first refresh counts as a change.
    const bool typeChanged = type != m_typeShown;
    m_typeShown = type;
    m_floorGroup->setVisible(type == AreaType::interior);
    m_descriptionGroup->setVisible(type == AreaType::exterior);
    m_panelGroup->setVisible(panel);
    m_location->setSelected(m_controller->panelIsInterior() ? 0 : 1);
    const auto voltage = m_controller->panelVoltage();
    m_voltage->setCurrentIndex(voltage ? enumIndex(*voltage) : -1);
    const auto amperage = m_controller->panelAmperage();
    m_amperage->setCurrentIndex(amperage ? enumIndex(*amperage) : -1);
    // An unset rating compares unequal to "other", so the custom field stays hidden until that row
    // is picked.
    m_customVoltage->setVisible(voltage == PanelVoltage::other);
    m_customAmperage->setVisible(amperage == PanelAmperage::other);
    const auto phase = m_controller->panelPhase();
    m_phase->setSelected(!phase ? -1 : (*phase == PanelPhase::singlePhase ? 0 : 1));
    m_surge->setSelected(m_controller->hasSurgeProtection() ? 1 : 0);
    m_busy->setVisible(m_controller->isBusy());
    refreshPhotos();
    // Comes last because the sheet's height is measured from the fields that are visible by now.
    if (typeChanged)
        refit();
}

// Rebuilds the photo tiles when the list of paths differs from the one last shown. refresh runs
// for other changes too, and returning early then keeps the existing tiles with their loaded
// pictures and focus.
void AreaFormSheet::refreshPhotos()
{
    const QStringList& photos = m_controller->panelPhotoPaths();
    m_photoHint->setVisible(photos.isEmpty());
    // m_photosShown starts empty, so the paths alone would make a new area without photos look
    // already built, and the tab order at the end would not be set. The flag lets the first call
    // through.
    if (m_photosBuilt && photos == m_photosShown)
        return;
    m_photosBuilt = true;
    m_photosShown = photos;
    for (QWidget* old :
        m_photoRow->findChildren<QWidget*>(QStringLiteral("area_form_photo"), Qt::FindDirectChildrenOnly)) {
        // The old tile leaves the layout at once but is deleted later: this can run from a tap on
        // its own remove badge, and deleting the sender while its signal is being handled would
        // crash.
        m_photoLayout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    for (int i = 0; i < photos.size(); ++i) {
        auto* holder = new QWidget(m_photoRow);
        holder->setObjectName(QStringLiteral("area_form_photo"));
        holder->setFixedSize(80, 80);
        auto* tile = new PhotoTile(m_services.tiles, 80, 80, holder);
        tile->setBorderRadius(8);
        tile->setPath(photos.at(i));
        tile->setGeometry(0, 0, 80, 80);
        // The badge is placed by hand over the tile, 2 pixels from its top and right edges (58 +
        // 20 = 78 of 80). Being created after the tile, it lies above it and receives the tap. Its
        // black is 60 % opaque, 153 of 255.
        auto* remove = new TintedBox(QColor(0, 0, 0, 153), Qt::transparent, 10, holder);
        remove->setObjectName(QStringLiteral("area_form_remove_photo_%1").arg(i));
        remove->setTappable(true);
        remove->setAccessibleName(QStringLiteral("Remove photo %1").arg(i + 1));
        remove->setGeometry(58, 2, 20, 20);
        auto* cross = new QHBoxLayout(remove);
        cross->setContentsMargins(0, 0, 0, 0);
        cross->addWidget(new PhosphorIcon(AppIcons::close, 11, 0xFFFFFFFF, remove), 0, Qt::AlignCenter);
        // The index is captured by value and holds only as long as the list does not change. Each
        // change rebuilds every tile: once photo 0 of three is removed, the former photo 1 gets a
        // new badge with index 0.
        connect(remove, &TintedBox::tapped, this, [this, i] { m_controller->removePanelPhoto(i); });
        // Position 0 belongs to the add tile, which keeps its place in the layout even when
        // hidden. Two photos go to positions 1 and 2, and the stretch moves on to 3.
        m_photoLayout->insertWidget(1 + i, holder);
        holder->show();
    }
    // The tiles are made after the buttons: their remove badges still come before Create.
    orderTabStopsAsLaidOut(this);
}

// The sheet can be destroyed while the user is choosing, so the guarded pointer is checked before
// any member is used again. Choosing nothing ends here, before the controller is marked busy.
QCoro::Task<> AreaFormSheet::showPhotoSources()
{
    QPointer<AreaFormSheet> self(this);
    PhotoSourceSheetOptions options;
    options.objectNamePrefix = QStringLiteral("area_form");
    auto choosing = choosePhotoSource(this, m_services.sources, options);
    const std::optional<PhotoSource> source = co_await choosing;
    if (!self || !source)
        co_return;
    auto adding = addPhotos(*source);
    co_await adding;
}

// Marks the controller busy for the whole of taking and storing, which shows the spinner and
// blocks the add tile. If the sheet is gone after the wait, its child controller is gone too, so
// nothing is reset.
QCoro::Task<> AreaFormSheet::addPhotos(PhotoSource source)
{
    QPointer<AreaFormSheet> self(this);
    m_controller->setBusy(true);
    auto taking = takePhotos(this, m_services.sources, source);
    const QStringList files = co_await taking;
    if (!self)
        co_return;
    // Storing stops at the first refusal: of files A, B and C with B refused, A stays in the form
    // and C is not tried. An empty list, when no picture was taken, falls through to clearing the
    // busy state.
    for (const QString& file : files) {
        const Result<QString> stored = m_controller->storePanelPhoto(file);
        if (!stored) {
            // The photos stored before it stay; the auditor learns why this one was not, in the error
            // colour, as the panel page says it.
            SnackBarOptions refused;
            refused.textColor = QColor(AppColors::error);
            showSnackBar(this, stored.error().message, refused);
            break;
        }
    }
    m_controller->setBusy(false);
}

// Reached from the save button and from Return in a line field. Without an area the focus goes to
// the name, the input that validation requires, and the sheet stays open.
void AreaFormSheet::submit()
{
    const std::optional<Area> area = m_controller->submit();
    if (!area) {
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_store) {
        // One area per press: a second press while the first is stored would create it twice.
        if (!m_storing)
            runDetached(storeAndClose(*area), lcAreaForm, "[AreaForm] Storing the area failed:");
        return;
    }
    // With no store set, the area travels as the route's result, and showAreaFormSheet unpacks it
    // by its type.
    dismissRoute(this, QVariant::fromValue(*area));
}

// The area is taken by value because submit's local copy is gone once this coroutine is suspended.
// m_storing is set before the wait and cleared after it, so when the store answers false the sheet
// is still open and can be submitted again.
QCoro::Task<> AreaFormSheet::storeAndClose(Area area)
{
    QPointer<AreaFormSheet> self(this);
    m_storing = true;
    auto storing = m_store(area);
    const bool stored = co_await storing;
    if (!self)
        co_return;
    m_storing = false;
    if (stored)
        dismissRoute(this, QVariant::fromValue(area));
}

bool AreaFormSheet::hasUnsavedInput() const
{
    return m_controller->hasUnsavedInput();
}

// A key press arrives here when the focused field leaves it unhandled. Escape is not passed on to
// QWidget, which would ignore the event and let it travel to the parent. Outside a modal route
// there is nobody to ask, so the sheet is dismissed directly.
void AreaFormSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Like Cancel, but what was entered is dropped only after asking.
        if (auto* route = ModalRoute::of(this))
            route->closeAsking();
        else
            dismissRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

// A scroll area's size hint is capped and does not follow its contents, so its share is replaced
// by the form's own hint. With 500 for the sheet, 300 of it for the scroll area, and a form of
// 700, the result is 900. Hidden fields do not count.
int AreaFormSheet::preferredHeight() const
{
    const auto* scroll = findChild<QScrollArea*>(QStringLiteral("area_form_scroll"));
    // QWidget::sizeHint is named explicitly: this class's override calls preferredHeight, so an
    // unqualified call would recurse without end.
    return QWidget::sizeHint().height() - scroll->sizeHint().height() + scroll->widget()->sizeHint().height();
}

QSize AreaFormSheet::sizeHint() const
{
    return {QWidget::sizeHint().width(), preferredHeight()};
}

// updateGeometry comes first, to tell any enclosing layout that the size hint is out of date
// before the route measures the sheet again.
void AreaFormSheet::refit()
{
    updateGeometry();
    if (auto* route = ModalRoute::of(this))
        route->fitContent();
}

// Gives the sheet's width and its greatest height. A 1366x768 window is landscape and wider than
// 1200, so it gets 780x730; 1000x700 gets 850x665. In portrait, which includes a square window,
// 800x1200 gets 580x1104, while a window up to 600 wide is filled from side to side.
QSize AreaFormSheet::sheetSize(const QSize& window)
{
    const bool landscape = window.width() > window.height();
    int width = window.width();
    if (landscape)
        width = window.width() > 1200 ? 780 : qRound(window.width() * 0.85);
    else if (window.width() > 600)
        width = 580;
    return {width, qRound(window.height() * (landscape ? 0.95 : 0.92))};
}

// The window is measured once, when the sheet opens, so the width and height limits set here do
// not follow a later resize. The store is set before the sheet is shown, so that the first submit
// already finds it.
QCoro::Task<std::optional<Area>> showAreaFormSheet(QWidget* from, AreaFormSheet::Services services,
    QString projectId, std::optional<QString> projectName, std::optional<Area> area,
    std::function<QCoro::Task<bool>(Area)> store)
{
    auto* sheet = new AreaFormSheet(
        std::move(services), std::move(projectId), std::move(projectName), std::move(area));
    sheet->setStore(std::move(store));
    const QSize window = from->window()->size();
    const QSize size = AreaFormSheet::sheetSize(window);
    const bool landscape = window.width() > window.height();
    sheet->setFixedWidth(size.width());
    // As tall as the form (its size hint), between the smallest and the largest the window allows.
    const int lowest = qRound(window.height() * (landscape ? 0.40 : 0.50));
    // For a 1366x768 window the height may range from 307 to 730, for 800x1200 from 600 to 1104.
    // Within that range refit lets the height follow the chosen type; a taller form scrolls.
    sheet->setMinimumHeight(std::min(lowest, size.height()));
    sheet->setMaximumHeight(size.height());
    BottomSheetOptions options;
    options.isDismissible = false;
    options.enableDrag = false;
    options.isScrollControlled = true;
    QCoro::Task<QVariant> shown = showBottomSheet(from, sheet, options);
    const QVariant result = co_await shown;
    // Closing without an area leaves a result that holds none, which becomes nullopt here.
    if (!result.canConvert<Area>())
        co_return std::nullopt;
    co_return result.value<Area>();
}

// Gathers what the sheet needs for normal use. A caller can fill Services itself instead, for
// example with empty sources to leave out the add tile.
AreaFormSheet::Services areaFormServices(ProviderContainer& providers)
{
    AreaFormSheet::Services services;
    services.files = providers.read(photoFilesProvider);
    services.tiles = photoTileServices(providers);
    services.sources = PhotoSources::system();
    return services;
}
