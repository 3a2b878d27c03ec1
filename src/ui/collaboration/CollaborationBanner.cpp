/*
 * Shows one of four looks for the user's editing rights in an audit. lookFor turns the input into
 * a kind, an accent colour and texts without touching a widget; setInput applies that look to
 * widgets the constructor made once, hiding those the look does not need. The kind is kept in
 * m_kind, so that the button's single tap handler knows whether to ask for a start or an end.
 * isShown is a separate question for the owner of the banner, and setInput does not consult it.
 */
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
    // A team audit has the banner with or without a session; otherwise it takes both a project and
    // an active session.
    return input.isTeamAudit || (input.hasProject && input.sessionActive);
}

CollaborationBanner::Look CollaborationBanner::lookFor(const Input& input)
{
    // The order of the tests decides. An active session comes first, so it reads as live even
    // where allowTeamEditing is false; a viewer who is not the owner gets the same texts but no
    // "End" button.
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
    // Reached with team editing allowed, no session and a user who is not the owner. Without a
    // creatorName it reads "Ask the owner to start a live session to edit".
    return {Kind::viewOnlyAskOwner, AppColors::warning, QStringLiteral("View Only"),
        QStringLiteral("Ask ") + input.creatorName.value_or(QStringLiteral("the owner"))
            + QStringLiteral(" to start a live session to edit"),
        {}};
}

namespace {

void setColor(QWidget* label, const QColor& color)
{
    // The label's own palette is copied first, so the other roles stay as they are; WindowText is
    // the role a QLabel draws its text with.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

CollaborationBanner::CollaborationBanner(const Input& input, QWidget* parent)
    : TintedBox(Qt::transparent, Qt::transparent, 12, parent)
{
    setObjectName(QStringLiteral("collaboration_banner"));
    setBorderWidth(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(12);
    m_glyph = makeGlyphLabel(AppIcons::eye, 18, Qt::transparent, this);
    row->addWidget(m_glyph);
    m_circle = new TintedBox(Qt::transparent, Qt::transparent, 18, this);
    // The side of 36 is twice the corner radius of 18, which makes the box a circle.
    m_circle->setFixedSize(36, 36);
    auto* inner = new QVBoxLayout(m_circle);
    inner->setContentsMargins(0, 0, 0, 0);
    m_circleGlyph = makeGlyphLabel(AppIcons::eye, 18, Qt::transparent, m_circle);
    inner->addWidget(m_circleGlyph);
    row->addWidget(m_circle);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makePlainLabel(QString(), AppFonts::sansFont(14, 700), Qt::transparent, this);
    m_title->setObjectName(QStringLiteral("banner_title"));
    texts->addWidget(m_title);
    m_subtitle = makePlainLabel(QString(), AppFonts::sansFont(10, 500), AppColors::textHint, this);
    m_subtitle->setObjectName(QStringLiteral("banner_subtitle"));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    const BoxButtonStyle buttonStyle{Qt::transparent, Qt::transparent, Qt::transparent, 8, 14, 600, 10, 6};
    // The blank text and the play icon are placeholders: they make the button create both of its
    // labels, which setInput later fills without a null check.
    m_button = makeBoxButton(QStringLiteral(" "), AppIcons::play, buttonStyle, this);
    m_button->setObjectName(QStringLiteral("banner_button"));
    m_buttonText = m_button->findChild<PlainLabel*>(QStringLiteral("label"));
    // The text label is known by its object name; the button's other PlainLabel is taken as the
    // glyph.
    for (PlainLabel* label : m_button->findChildren<PlainLabel*>()) {
        if (label != m_buttonText)
            m_buttonGlyph = label;
    }
    row->addWidget(m_button);
    // Connected once and decided at the time of the tap, so setInput never has to reconnect. Of
    // the kinds that are not live, only ownerMayStart has a visible button.
    connect(m_button, &TintedBox::tapped, this, [this] {
        if (m_kind == Kind::live)
            Q_EMIT endRequested();
        else
            Q_EMIT startRequested();
    });
    // Comes last because setInput uses the widgets made above.
    setInput(input);
}

void CollaborationBanner::setInput(const Input& input)
{
    const Look look = lookFor(input);
    m_kind = look.kind;
    setColors(AppColors::withAlpha(look.accent, 0.10), AppColors::withAlpha(look.accent, 0.30));
    const char32_t glyph = look.kind == Kind::live ? AppIcons::broadcast
        : look.kind == Kind::ownerMayStart         ? AppIcons::team
        : look.kind == Kind::teamViewOnly          ? AppIcons::eye
                                                   : AppIcons::lock;
    const bool alone = look.kind == Kind::teamViewOnly;
    // Both glyph labels get the icon and colour, although only one of the two is visible at a
    // time.
    for (PlainLabel* label : {m_glyph, m_circleGlyph}) {
        label->setText(AppFonts::iconText(glyph));
        setColor(label, look.accent);
    }
    m_circle->setColors(AppColors::withAlpha(look.accent, 0.20), Qt::transparent);
    m_glyph->setVisible(alone);
    m_circle->setVisible(!alone);
    m_title->setText(look.title);
    setColor(m_title, look.accent);
    m_subtitle->setText(look.subtitle);
    m_subtitle->setVisible(!look.subtitle.isEmpty());
    // A look without a button leaves the old text and colours in place, since the button is hidden
    // below.
    if (!look.button.isEmpty()) {
        const QColor colour = look.kind == Kind::live ? AppColors::error : AppColors::gold;
        m_buttonText->setText(look.button);
        m_button->setAccessibleName(look.button);
        setColor(m_buttonText, colour);
        m_buttonGlyph->setText(AppFonts::iconText(look.kind == Kind::live ? AppIcons::stop : AppIcons::play));
        setColor(m_buttonGlyph, colour);
    }
    m_button->setVisible(!look.button.isEmpty());
}
