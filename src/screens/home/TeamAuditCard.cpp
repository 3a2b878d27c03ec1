#include "screens/home/TeamAuditCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "screens/home/AuditCardParts.h"
#include "screens/home/ViewerAvatarStack.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/PlainLabel.h"

TeamAuditCard::TeamAuditCard(const Input& input, QWidget* parent)
    : TintedBox(AppColors::surface,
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
    header->addWidget(AuditCardParts::buildingTile(audit.buildingType, AppIcons::team, AppColors::teamBlue,
                          AppColors::withAlpha(AppColors::teamBlue, 0.2), this),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    PlainLabel* name
        = makePlainLabel(audit.name, AppFonts::sansFont(16, 600), AppColors::textPrimary, this, 2);
    name->setObjectName(QStringLiteral("audit_name"));
    texts->addWidget(name);
    PlainLabel* details = makePlainLabel(
        AuditCardParts::joinPieces({enumLabel(audit.buildingType), audit.locationText(), audit.clientName}),
        AppFonts::sansFont(12), AppColors::textSecondary, this, 2);
    details->setObjectName(QStringLiteral("audit_details"));
    texts->addWidget(details);
    if (isLive(audit)) {
        auto* liveRow = new QHBoxLayout;
        liveRow->setSpacing(5);
        liveRow->addWidget(makeGlyphLabel(AppIcons::broadcast, 12, AppColors::live, this));
        QLabel* liveText = makePlainLabel(
            QStringLiteral("Collaboration active"), AppFonts::sansFont(12, 600), AppColors::live, this);
        liveText->setObjectName(QStringLiteral("audit_live"));
        liveRow->addWidget(liveText);
        liveRow->addStretch();
        texts->addLayout(liveRow);
    }
    header->addLayout(texts, 1);
    header->addWidget(AuditCardParts::statusChip(audit.status, this), 0, Qt::AlignTop);
    column->addLayout(header);

    if (input.showCreator || !input.viewerNames.isEmpty()) {
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(8);
        if (input.showCreator) {
            auto* chip
                = new TintedBox(AppColors::withAlpha(AppColors::teamBlue, 0.10), Qt::transparent, 12, this);
            chip->setObjectName(QStringLiteral("creator_chip"));
            auto* chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(10, 4, 10, 4);
            chipRow->setSpacing(5);
            chipRow->addWidget(makeGlyphLabel(AppIcons::person, 12, AppColors::teamBlue, chip));
            chipRow->addWidget(
                makePlainLabel(audit.creatorName, AppFonts::sansFont(12, 600), AppColors::teamBlue, chip));
            bottom->addWidget(chip);
        }
        bottom->addStretch();
        if (!input.viewerNames.isEmpty()) {
            bottom->addWidget(new ViewerAvatarStack(input.viewerNames, this));
            bottom->addWidget(makePlainLabel(
                QStringLiteral("Active now"), AppFonts::sansFont(12, 500), AppColors::live, this));
        }
        column->addLayout(bottom);
    }
}
