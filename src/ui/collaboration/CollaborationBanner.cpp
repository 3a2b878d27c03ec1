#include "ui/collaboration/CollaborationBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/BoxButton.h"
#include "ui/theme/HomeStyle.h"

using namespace HomeStyle;

bool CollaborationBanner::isShown(const Input& input)
{
    return input.isTeamAudit || (input.hasProject && input.sessionActive);
}

CollaborationBanner::Look CollaborationBanner::lookFor(const Input& input)
{
    if (input.sessionActive) {
        return {Kind::live, live, QStringLiteral("Live Collaboration Active"),
            QStringLiteral("Changes are synced in real-time with your team"),
            input.isOwner ? QStringLiteral("End") : QString()};
    }
    if (!input.allowTeamEditing) {
        return {Kind::teamViewOnly, creatorBlue, QStringLiteral("Team Audit (View Only)"), {}, {}};
    }
    if (input.isOwner) {
        return {Kind::ownerMayStart, gold, QStringLiteral("Team Editing Enabled"),
            QStringLiteral("Start a live session to collaborate in real-time"), QStringLiteral("Start")};
    }
    return {Kind::viewOnlyAskOwner, warningOrange, QStringLiteral("View Only"),
        QStringLiteral("Ask ") + input.creatorName.value_or(QStringLiteral("the owner"))
            + QStringLiteral(" to start a live session to edit"),
        {}};
}

CollaborationBanner::CollaborationBanner(const Input& input, QWidget* parent)
    : TintedBox(Qt::transparent, Qt::transparent, 12, parent)
{
    const Look look = lookFor(input);
    setObjectName(QStringLiteral("collaboration_banner"));
    setColors(withAlpha(look.accent, 0.10), withAlpha(look.accent, 0.30));
    setBorderWidth(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(12);
    const QChar glyph = look.kind == Kind::live ? Icon::broadcast
        : look.kind == Kind::ownerMayStart      ? Icon::team
        : look.kind == Kind::teamViewOnly       ? Icon::eye
                                                : Icon::lock;
    if (look.kind == Kind::teamViewOnly) {
        row->addWidget(icon(glyph, 18, look.accent, this));
    } else {
        auto* circle = new TintedBox(withAlpha(look.accent, 0.20), Qt::transparent, 18, this);
        circle->setFixedSize(36, 36);
        auto* inner = new QVBoxLayout(circle);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(icon(glyph, 18, look.accent, circle));
        row->addWidget(circle);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = label(look.title, textFont(14, 700), look.accent, this);
    title->setObjectName(QStringLiteral("banner_title"));
    texts->addWidget(title);
    if (!look.subtitle.isEmpty()) {
        QLabel* subtitle = label(look.subtitle, textFont(10, 500), metaText, this);
        subtitle->setObjectName(QStringLiteral("banner_subtitle"));
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    if (!look.button.isEmpty()) {
        const QColor colour = look.kind == Kind::live ? errorRed : gold;
        TintedBox* button = makeBoxButton(look.button, look.kind == Kind::live ? Icon::stop : Icon::play,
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
