#include "ui/collaboration/CollaborationBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"

bool CollaborationBanner::isShown(const Input& input)
{
    return input.isTeamAudit || (input.hasProject && input.sessionActive);
}

CollaborationBanner::Look CollaborationBanner::lookFor(const Input& input)
{
    if (input.sessionActive) {
        return {Kind::live, AppColors::live, QStringLiteral("Live Collaboration Active"),
            QStringLiteral("Changes are synced in real-time with your team"),
            input.isOwner ? QStringLiteral("End") : QString()};
    }
    if (!input.allowTeamEditing) {
        return {Kind::teamViewOnly, AppColors::teamBlue, QStringLiteral("Team Audit (View Only)"), {}, {}};
    }
    if (input.isOwner) {
        return {Kind::ownerMayStart, AppColors::gold, QStringLiteral("Team Editing Enabled"),
            QStringLiteral("Start a live session to collaborate in real-time"), QStringLiteral("Start")};
    }
    return {Kind::viewOnlyAskOwner, AppColors::warning, QStringLiteral("View Only"),
        QStringLiteral("Ask ") + input.creatorName.value_or(QStringLiteral("the owner"))
            + QStringLiteral(" to start a live session to edit"),
        {}};
}

CollaborationBanner::CollaborationBanner(const Input& input, QWidget* parent)
    : TintedBox(Qt::transparent, Qt::transparent, 12, parent)
{
    const Look look = lookFor(input);
    setObjectName(QStringLiteral("collaboration_banner"));
    setColors(AppColors::withAlpha(look.accent, 0.10), AppColors::withAlpha(look.accent, 0.30));
    setBorderWidth(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(12);
    const char32_t glyph = look.kind == Kind::live ? AppIcons::broadcast
        : look.kind == Kind::ownerMayStart         ? AppIcons::team
        : look.kind == Kind::teamViewOnly          ? AppIcons::eye
                                                   : AppIcons::lock;
    if (look.kind == Kind::teamViewOnly) {
        row->addWidget(makeGlyphLabel(glyph, 18, look.accent, this));
    } else {
        auto* circle = new TintedBox(AppColors::withAlpha(look.accent, 0.20), Qt::transparent, 18, this);
        circle->setFixedSize(36, 36);
        auto* inner = new QVBoxLayout(circle);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(makeGlyphLabel(glyph, 18, look.accent, circle));
        row->addWidget(circle);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = makePlainLabel(look.title, AppFonts::sansFont(14, 700), look.accent, this);
    title->setObjectName(QStringLiteral("banner_title"));
    texts->addWidget(title);
    if (!look.subtitle.isEmpty()) {
        QLabel* subtitle
            = makePlainLabel(look.subtitle, AppFonts::sansFont(10, 500), AppColors::textHint, this);
        subtitle->setObjectName(QStringLiteral("banner_subtitle"));
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    if (!look.button.isEmpty()) {
        const QColor colour = look.kind == Kind::live ? AppColors::error : AppColors::gold;
        TintedBox* button
            = makeBoxButton(look.button, look.kind == Kind::live ? AppIcons::stop : AppIcons::play,
                {Qt::transparent, Qt::transparent, colour, 8, 14, 600, 10, 6}, this);
        button->setObjectName(QStringLiteral("banner_button"));
        row->addWidget(button);
        if (look.kind == Kind::live) {
            connect(button, &TintedBox::tapped, this, &CollaborationBanner::endRequested);
        } else {
            connect(button, &TintedBox::tapped, this, &CollaborationBanner::startRequested);
        }
    }
}
