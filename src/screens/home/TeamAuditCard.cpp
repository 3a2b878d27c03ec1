/*
 * Builds the whole card once, in the constructor, from one Input. A header row holds the building
 * tile, the texts and the status chip; a second row for creator and viewers is added only when it
 * has content. While the parts are laid out, the same words are gathered in a list that becomes
 * the accessible description at the end. A text added to the card therefore needs an entry in that
 * list as well.
 */
#include "screens/home/TeamAuditCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "screens/home/AuditCardParts.h"
#include "screens/home/ViewerAvatarStack.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"

// The border colour is worked out from the parameter, because the base class is built before
// m_input exists.
TeamAuditCard::TeamAuditCard(const Input& input, QWidget* parent)
    : PaintedBox(AppColors::surface,
        isLive(input.audit) ? AppColors::withAlpha(AppColors::live, 0.5) : AppColors::border, 10, parent)
    , m_input(input)
{
    const CloudAudit& audit = input.audit;
    setObjectName(QStringLiteral("team_audit_card"));
    setAccessibleName(audit.name);
    setTappable(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // Tile and status chip are aligned to the top, so they stay level with the name's first line
    // when the texts grow taller.
    addCardItem(header,
        AuditCardParts::buildingTile(audit.buildingType, AppIcons::team, AppColors::teamBlue,
            AppColors::withAlpha(AppColors::teamBlue, 0.2)),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* name = new CardText(audit.name, AppFonts::sansFont(16, 600), AppColors::textPrimary, 2);
    name->setName(QStringLiteral("audit_name"));
    addCardItem(texts, name);
    const QString detailText
        = AuditCardParts::joinPieces({enumLabel(audit.buildingType), audit.locationText(), audit.clientName});
    auto* details = new CardText(detailText, AppFonts::sansFont(12), AppColors::textSecondary, 2);
    details->setName(QStringLiteral("audit_details"));
    addCardItem(texts, details);
    // The order of this list is the spoken order: details, status, then the live note, creator and
    // "Active now" when present.
    QStringList described{detailText, enumLabel(audit.status)};
    if (isLive(audit)) {
        auto* liveRow = new QHBoxLayout;
        liveRow->setSpacing(5);
        addCardItem(liveRow, CardText::glyph(AppIcons::broadcast, 12, AppColors::live));
        auto* liveText = new CardText(
            QStringLiteral("Collaboration active"), AppFonts::sansFont(12, 600), AppColors::live);
        liveText->setName(QStringLiteral("audit_live"));
        addCardItem(liveRow, liveText);
        liveRow->addStretch();
        texts->addLayout(liveRow);
        described << liveText->fullText();
    }
    // The stretch of 1 gives the texts all the spare width and keeps the status chip at the right
    // edge.
    header->addLayout(texts, 1);
    addCardItem(header, AuditCardParts::statusChip(audit.status), 0, Qt::AlignTop);
    column->addLayout(header);

    // Without creator and viewers no row is added at all; an empty one would still cost the
    // column's 10 px spacing.
    if (input.showCreator || !input.viewerNames.isEmpty()) {
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(8);
        if (input.showCreator) {
            // The chip is a real child widget with its own layout, so it goes in with addWidget(),
            // while its icon and name are card items.
            auto* chip
                = new PaintedBox(AppColors::withAlpha(AppColors::teamBlue, 0.10), Qt::transparent, 12, this);
            chip->setObjectName(QStringLiteral("creator_chip"));
            auto* chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(10, 4, 10, 4);
            chipRow->setSpacing(5);
            addCardItem(chipRow, CardText::glyph(AppIcons::person, 12, AppColors::teamBlue));
            addCardItem(
                chipRow, new CardText(audit.creatorName, AppFonts::sansFont(12, 600), AppColors::teamBlue));
            bottom->addWidget(chip);
            described << audit.creatorName;
        }
        // The stretch pushes the viewers to the right, also when there is no creator chip at the
        // left.
        bottom->addStretch();
        if (!input.viewerNames.isEmpty()) {
            bottom->addWidget(new ViewerAvatarStack(input.viewerNames, this));
            addCardItem(bottom,
                new CardText(QStringLiteral("Active now"), AppFonts::sansFont(12, 500), AppColors::live));
            described << QStringLiteral("Active now");
        }
        column->addLayout(bottom);
    }
    // The texts the card draws are no widgets of their own: a screen reader hears them with the card.
    setAccessibleDescription(described.join(QStringLiteral(", ")));
}
