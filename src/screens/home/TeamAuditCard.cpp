#include "screens/home/TeamAuditCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/PlainLabel.h"
#include "screens/home/AuditCardParts.h"
#include "ui/theme/HomeStyle.h"
#include "screens/home/ViewerAvatarStack.h"

using namespace HomeStyle;

TeamAuditCard::TeamAuditCard(const Input& input, QWidget* parent)
    : TintedBox(cardSurface, isLive(input.audit) ? withAlpha(live, 0.5) : border, 10, parent)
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
    header->addWidget(AuditCardParts::buildingTile(
                          audit.buildingType, Icon::team, creatorBlue, withAlpha(creatorBlue, 0.2), this),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    PlainLabel* name = label(audit.name, textFont(16, 600), text, this, 2);
    name->setObjectName(QStringLiteral("audit_name"));
    texts->addWidget(name);
    PlainLabel* details = label(
        AuditCardParts::joinPieces({enumLabel(audit.buildingType), audit.locationText(), audit.clientName}),
        textFont(12), secondaryText, this, 2);
    details->setObjectName(QStringLiteral("audit_details"));
    texts->addWidget(details);
    if (isLive(audit)) {
        auto* liveRow = new QHBoxLayout;
        liveRow->setSpacing(5);
        liveRow->addWidget(icon(Icon::broadcast, 12, live, this));
        QLabel* liveText = label(QStringLiteral("Collaboration active"), textFont(12, 600), live, this);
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
            auto* chip = new TintedBox(withAlpha(creatorBlue, 0.10), Qt::transparent, 12, this);
            chip->setObjectName(QStringLiteral("creator_chip"));
            auto* chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(10, 4, 10, 4);
            chipRow->setSpacing(5);
            chipRow->addWidget(icon(Icon::person, 12, creatorBlue, chip));
            chipRow->addWidget(label(audit.creatorName, textFont(12, 600), creatorBlue, chip));
            bottom->addWidget(chip);
        }
        bottom->addStretch();
        if (!input.viewerNames.isEmpty()) {
            bottom->addWidget(new ViewerAvatarStack(input.viewerNames, this));
            bottom->addWidget(label(QStringLiteral("Active now"), textFont(12, 500), live, this));
        }
        column->addLayout(bottom);
    }
}
