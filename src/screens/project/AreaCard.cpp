/*
 * Lays out one area as a card with an icon, name, subtitle, kind chip and two buttons, and updates
 * it without rebuilding. build() runs once from the constructor; afterwards setValues() stores new
 * values and touches the parts that differ. showKind() and showRights() serve both paths, so the
 * first look and later updates agree. Taps leave the card as signals.
 */
#include "screens/project/AreaCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "screens/project/AreaCardActionButton.h"
#include "screens/project/ProjectTexts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

namespace {

// The return after the switch catches a value outside the three kinds and colours it like an
// interior area.
QRgb typeColor(AreaType type)
{
    switch (type) {
    case AreaType::electricalPanel:
        return AppColors::areaPanel;
    case AreaType::exterior:
        return AppColors::areaExterior;
    case AreaType::interior:
        return AppColors::areaInterior;
    }
    return AppColors::areaInterior;
}

} // namespace

// The members must be set before build(), which reads them for its texts, icon and button state.
// The object name takes the area's id here, and setValues() does not change it.
AreaCard::AreaCard(const Area& area, qint64 fixtureCount, qint64 poleCount, bool isReadOnly, QWidget* parent)
    : TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 10, parent)
    , m_area(area)
    , m_fixtureCount(fixtureCount)
    , m_poleCount(poleCount)
    , m_isReadOnly(isReadOnly)
{
    setObjectName(QStringLiteral("area_card_") + area.id);
    setTappable(true);
    // A tap on the card and a tap on its Edit or View button both end in openRequested.
    connect(this, &TintedBox::tapped, this, &AreaCard::openRequested);
    build();
}

void AreaCard::setValues(const Area& area, qint64 fixtureCount, qint64 poleCount, bool isReadOnly)
{
    // Both comparisons must come before the members are overwritten; afterwards old and new would
    // be equal and no change would be seen.
    const bool kindChanged = area.areaType != m_area.areaType;
    const bool rightsChanged = isReadOnly != m_isReadOnly;
    m_area = area;
    m_fixtureCount = fixtureCount;
    m_poleCount = poleCount;
    m_isReadOnly = isReadOnly;
    if (m_name->fullText() != area.name)
        m_name->setText(area.name);
    // subtitle() works from the members, so it gives the new text only after the assignments
    // above. If just a count changes, this is the one label that may be set; the kind and the
    // buttons are not touched.
    if (m_subtitle->fullText() != subtitle())
        m_subtitle->setText(subtitle());
    if (kindChanged)
        showKind();
    if (rightsChanged)
        showRights();
}

void AreaCard::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 12);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* tile = new TintedBox(AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 8, this);
    tile->setFixedSize(40, 40);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    m_kindIcon = new PhosphorIcon(AppIcons::areaType(m_area.areaType), 20, AppColors::gold, tile);
    tileLayout->addWidget(m_kindIcon);
    top->addWidget(tile, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_name = new PlainLabel(m_area.name, AppTextStyles::sectionTitle(), this);
    m_name->setObjectName(QStringLiteral("area_card_name"));
    m_name->setMaxLines(2);
    m_name->setWordWrap(true);
    texts->addWidget(m_name);
    m_subtitle = new PlainLabel(subtitle(), AppTextStyles::meta().withSize(12), this);
    m_subtitle->setObjectName(QStringLiteral("area_card_subtitle"));
    texts->addWidget(m_subtitle);
    top->addLayout(texts, 1);

    // Starts transparent and without text; showKind() gives it colour and words.
    m_chip = new TintedBox(Qt::transparent, Qt::transparent, 6, this);
    m_chip->setObjectName(QStringLiteral("area_card_chip"));
    auto* chipLayout = new QHBoxLayout(m_chip);
    chipLayout->setContentsMargins(8, 3, 8, 3);
    m_chipText = new PlainLabel(QString(), m_chip);
    chipLayout->addWidget(m_chipText);
    top->addWidget(m_chip, 0, Qt::AlignTop);
    column->addLayout(top);
    // Needs the icon, the chip and the chip's label to exist, so it cannot move further up.
    showKind();

    // Both buttons are made once, in the order Tab takes them; read-only hides Delete.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_open = new AreaCardActionButton(AppIcons::edit, QStringLiteral("Edit"), false, this);
    m_open->setObjectName(QStringLiteral("area_card_open"));
    connect(m_open, &TintedBox::tapped, this, &AreaCard::openRequested);
    buttons->addWidget(m_open);
    m_delete = new AreaCardActionButton(AppIcons::trash, QStringLiteral("Delete"), true, this);
    m_delete->setObjectName(QStringLiteral("area_card_delete"));
    connect(m_delete, &TintedBox::tapped, this, &AreaCard::deleteRequested);
    buttons->addWidget(m_delete);
    column->addLayout(buttons);
    // The buttons are made in their editable state, Edit and Delete, so just a read-only card
    // needs this call.
    if (m_isReadOnly)
        showRights();
}

// One colour serves the whole chip: an exterior area gets areaExterior at 12% behind its text and
// at full strength for the text. The icon changes its shape, not its gold.
void AreaCard::showKind()
{
    m_kindIcon->setCodePoint(AppIcons::areaType(m_area.areaType));
    const QRgb color = typeColor(m_area.areaType);
    m_chip->setColors(AppColors::withAlpha(color, 0.12), Qt::transparent);
    AppTextStyles::meta().withSize(11).withWeight(600).withColor(color).applyTo(m_chipText);
    m_chipText->setText(chipText());
}

void AreaCard::showRights()
{
    if (m_isReadOnly) {
        m_open->setContent(AppIcons::eye, QStringLiteral("View"));
        // The focus moves before Delete is hidden. Hiding a focused widget makes Qt pass the focus
        // along the Tab chain, which could take it out of this card.
        if (m_delete->hasFocus())
            m_open->setFocus(handedFocusReason(m_open));
    } else {
        m_open->setContent(AppIcons::edit, QStringLiteral("Edit"));
    }
    // Works in both directions: a card that becomes editable again gets its Delete back.
    m_delete->setHidden(m_isReadOnly);
}

// Computed from the stored values, not read from the label, so setValues() can compare the two.
QString AreaCard::subtitle() const
{
    return ProjectTexts::areaSubtitle(m_area, m_fixtureCount, m_poleCount);
}

QString AreaCard::chipText() const
{
    return ProjectTexts::areaTypeChipText(m_area.areaType);
}

QStringList AreaCard::actionLabels() const
{
    QStringList labels{m_open->label()};
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the card's window is not shown, and Delete would then be missing from the labels.
    if (!m_delete->isHidden())
        labels.append(m_delete->label());
    return labels;
}
