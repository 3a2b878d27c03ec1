/*
 * Builds the bottom sheet that names and types a new area, and hands the result back to the
 * coroutine that opened it. The constructor lays out the name field and one chip per area type,
 * and setAreaType() keeps the chosen type and the chip colours in step. Both the button and Enter
 * go through save(), which asks result() for an Area and closes the sheet with it, or marks the
 * field when the name is blank. showQuickAreaForm() turns the value the sheet closed with into an
 * optional Area.
 */
#include "screens/project/QuickAreaForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "screens/project/ProjectTexts.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

// A short fixed text; these never need cutting.
QLabel* fixedLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    style.applyTo(label);
    return label;
}

} // namespace

QuickAreaForm::QuickAreaForm(QString projectId, std::optional<QString> projectName, QWidget* parent)
    : QWidget(parent)
    , m_projectId(std::move(projectId))
{
    setObjectName(QStringLiteral("quick_area_form"));
    setSheetBackground(this, 16);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(fixedLabel(QStringLiteral("New Area"), AppTextStyles::title(), this));
    if (projectName) {
        // Another user's name for the audit can be of any length: one line, cut with an ellipsis.
        auto* audit = new PlainLabel(*projectName, AppTextStyles::bodySecondary(), this);
        audit->setObjectName(QStringLiteral("area_form_project"));
        audit->setMaxLines(1);
        // Ignored keeps the text's own width out of the layout, so a long name is cut to the sheet
        // instead of widening it.
        audit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(audit);
    }

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("area_form_name"));
    m_name->setPlaceholderText(QStringLiteral("Area name..."));
    AppTextStyles::input().applyTo(m_name);
    layout->addWidget(m_name);

    auto* types = new QHBoxLayout;
    types->setSpacing(8);
    for (AreaType type : {AreaType::interior, AreaType::exterior, AreaType::electricalPanel}) {
        auto* chip = new TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 8, this);
        // The number in the name is the enum's value, not the chip's place in the row, so
        // reordering the list leaves the names alone.
        chip->setObjectName(QStringLiteral("area_form_type_%1").arg(static_cast<int>(type)));
        chip->setTappable(true);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(6);
        auto* icon = new PhosphorIcon(AppIcons::areaType(type), 14, AppColors::textSecondary, chip);
        // setAreaType() finds the icon and the label by these names. It searches inside one chip
        // at a time, so every chip can use the same two.
        icon->setObjectName(QStringLiteral("icon"));
        row->addWidget(icon);
        // Only the panel gets a longer text here; the other two share theirs with the area cards.
        auto* label = fixedLabel(type == AreaType::electricalPanel ? QStringLiteral("Electrical Panel")
                                                                   : ProjectTexts::areaTypeChipText(type),
            AppTextStyles::optionLabel().withSize(13), chip);
        label->setObjectName(QStringLiteral("label"));
        row->addWidget(label);
        connect(chip, &TintedBox::tapped, this, [this, type] { setAreaType(type); });
        types->addWidget(chip);
        m_types.append({chip, type});
    }
    types->addStretch(1);
    layout->addLayout(types);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setProperty("variant", "text");
    connect(cancel, &QPushButton::clicked, this, [this] { dismissRoute(this); });
    auto* save = new QPushButton(QStringLiteral("Add Area"), this);
    save->setObjectName(QStringLiteral("area_form_save"));
    connect(save, &QPushButton::clicked, this, &QuickAreaForm::save);
    // Enter in the name field takes the same path as the button, blank check included.
    connect(m_name, &QLineEdit::returnPressed, this, &QuickAreaForm::save);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    // Comes last because it colours the chips already in m_types; run earlier, it would leave the
    // later ones unmarked.
    setAreaType(AreaType::interior);
}

// Recolours every chip, not just the old and the new one, so exactly the chips of the given type
// end up gold whatever was chosen before.
void QuickAreaForm::setAreaType(AreaType type)
{
    m_type = type;
    for (const auto& [chip, chipType] : std::as_const(m_types)) {
        const bool selected = chipType == type;
        chip->setColors(selected ? AppColors::withAlpha(AppColors::gold, 0.15) : QColor(AppColors::surface),
            selected ? QColor(AppColors::gold) : QColor(AppColors::border));
        const QRgb color = selected ? AppColors::gold : AppColors::textSecondary;
        if (auto* icon = chip->findChild<PhosphorIcon*>(QStringLiteral("icon")))
            icon->setColor(color);
        if (auto* label = chip->findChild<QLabel*>(QStringLiteral("label")))
            AppTextStyles::optionLabel().withSize(13).withColor(color).applyTo(label);
    }
}

// Spaces around the name are dropped before the check, so "  Hall " gives "Hall" and a name of
// spaces alone gives no area. Fields not set here keep the defaults of Area.
std::optional<Area> QuickAreaForm::result() const
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    Area area;
    area.projectId = m_projectId;
    area.name = name;
    area.areaType = m_type;
    return area;
}

void QuickAreaForm::save()
{
    const std::optional<Area> area = result();
    if (!area) {
        // A style sheet rule that depends on a property is not looked up again when the property
        // changes; unpolish and polish make the style read it anew.
        m_name->setProperty("error", true);
        m_name->style()->unpolish(m_name);
        m_name->style()->polish(m_name);
        return;
    }
    dismissRoute(this, QVariant::fromValue(*area));
}

QCoro::Task<std::optional<Area>> showQuickAreaForm(
    QWidget* from, QString projectId, std::optional<QString> projectName)
{
    auto* form = new QuickAreaForm(std::move(projectId), std::move(projectName));
    BottomSheetOptions options;
    options.isDismissible = false;
    options.enableDrag = false;
    options.isScrollControlled = true;
    const QVariant result = co_await showBottomSheet(from, form, options);
    // Cancel closes the sheet without a value, and whatever holds no Area comes back as none.
    if (!result.canConvert<Area>())
        co_return std::nullopt;
    co_return result.value<Area>();
}
