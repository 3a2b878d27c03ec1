/*
 * Builds the card of one audit from its Input, all in the constructor: header, a row with an
 * optional viewer note and the buttons, then a box to start or end a session where the input
 * allows it. Nothing is updated afterwards, so changed input calls for a new card. Each text shown
 * about the session is also added to `described`, which becomes the accessible description at the
 * end. Taps leave as signals, and the card changes no data itself.
 */
#include "screens/home/MyAuditCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "screens/home/AuditCardParts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"

namespace {
// One line beside the actions, not a row above them: a viewer who comes or goes must not move the
// buttons under the pointer (a click aimed at Start Collaboration landed on Delete). The full text is
// in the tooltip and the card's description.
PaintedBox* noteLine(char32_t glyph, const QString& content, const QColor& colour, QWidget* parent)
{
    auto* box = new PaintedBox(AppColors::withAlpha(colour, 0.10), Qt::transparent, 8, parent);
    box->setObjectName(QStringLiteral("audit_viewers"));
    box->setToolTip(plainToolTip(content));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    // Without a glyph nothing is added, so the text starts at the margin and not after an empty
    // item and its spacing.
    if (glyph != AppIcons::none) {
        addCardItem(row, CardText::glyph(glyph, 13, colour), 0, Qt::AlignVCenter);
    }
    addCardItem(row, new CardText(content, AppFonts::sansFont(12, 500), colour, 1), 1);
    return box;
}

// The owner's session box: a note at the left and one button at the right.
PaintedBox* sessionBox(const QColor& colour, double fillOpacity, double borderOpacity, const QString& note,
    const QColor& noteColour, const QString& buttonText, const QColor& buttonColour,
    const QString& buttonName, QWidget* parent)
{
    auto* box = new PaintedBox(
        AppColors::withAlpha(colour, fillOpacity), AppColors::withAlpha(colour, borderOpacity), 8, parent);
    box->setBorderWidth(1);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    // The note takes the free width, which holds the button at the right edge however short the
    // note is.
    addCardItem(row, new CardText(note, AppFonts::sansFont(12, 500), noteColour), 1);
    PaintedBox* button = makeCardButton(buttonText, AppIcons::none,
        {buttonColour, buttonColour, QColor(0xFF, 0xFF, 0xFF), 6, 12, 600, 12, 7}, box);
    // The box is returned without its button, so the caller has to find the button by this name to
    // connect it.
    button->setObjectName(buttonName);
    row->addWidget(button);
    return box;
}
} // namespace

MyAuditCard::MyAuditCard(const Input& input, QWidget* parent)
    : PaintedBox(AppColors::surface, AppColors::border, 10, parent)
    , m_input(input)
{
    // Refers to the caller's argument and is good only within the constructor; later code has to
    // read m_input.
    const Project& project = input.project;
    setObjectName(QStringLiteral("my_audit_card"));
    setAccessibleName(project.name);
    setTappable(true);
    // Depends on the viewers alone: in a configured card with an active session the frame is
    // coloured although no viewer note appears below.
    if (!input.viewerNames.isEmpty()) {
        setColors(AppColors::surface, AppColors::withAlpha(AppColors::live, 0.5));
        setBorderWidth(1);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    const QColor status = AuditCardParts::statusColor(project.status);
    addCardItem(header,
        AuditCardParts::buildingTile(project.buildingType, AuditCardParts::statusIcon(project.status), status,
            AppColors::withAlpha(status, 0.2)),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* name = new CardText(project.name, AppFonts::sansFont(16, 600), AppColors::textPrimary, 2);
    name->setName(QStringLiteral("audit_name"));
    addCardItem(texts, name);
    const QString detailText
        = AuditCardParts::joinPieces({enumLabel(project.buildingType), project.address, project.clientName});
    auto* details = new CardText(detailText, AppFonts::sansFont(12), AppColors::textSecondary, 2);
    details->setName(QStringLiteral("audit_details"));
    addCardItem(texts, details);
    header->addLayout(texts, 1);
    addCardItem(header, AuditCardParts::statusChip(project.status), 0, Qt::AlignTop);
    column->addLayout(header);
    // Grows with each note added below. The widgets are given described.last(), so the text drawn
    // and the text read out are the same.
    QStringList described{detailText, enumLabel(project.status)};

    const QString viewers = input.viewerNames.join(QStringLiteral(", "));
    PaintedBox* note = nullptr;
    // Viewers A and B give "Viewing: A, B" in a configured card without an active session, no note
    // while a session is active, and "Collaborating with A, B" in a card that is not configured.
    // Without viewers there is no note in any case.
    if (input.isConfigured) {
        if (!project.isCollaborationActive && !input.viewerNames.isEmpty()) {
            described << QStringLiteral("Viewing: ") + viewers;
            note = noteLine(AppIcons::eye, described.last(), AppColors::teamBlue, this);
        }
    } else if (!input.viewerNames.isEmpty()) {
        described << QStringLiteral("Collaborating with ") + viewers;
        note = noteLine(AppIcons::none, described.last(), AppColors::live, this);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    PaintedBox* edit = AuditCardParts::actionButton(AppIcons::edit, QStringLiteral("Edit"), false, this);
    edit->setObjectName(QStringLiteral("audit_edit"));
    PaintedBox* remove = AuditCardParts::actionButton(AppIcons::trash, QStringLiteral("Delete"), true, this);
    remove->setObjectName(QStringLiteral("audit_delete"));
    if (note) {
        // No taller than the buttons, so that the row, and all below it, keeps its height.
        note->setMaximumHeight(edit->sizeHint().height());
        actions->addWidget(note, 1, Qt::AlignVCenter);
    } else {
        // Stands in for the note, so that Edit and Delete stay at the right edge either way.
        actions->addStretch();
    }
    actions->addWidget(edit);
    actions->addWidget(remove);
    column->addLayout(actions);
    connect(edit, &TintedBox::tapped, this, &MyAuditCard::openRequested);
    connect(remove, &TintedBox::tapped, this, &MyAuditCard::deleteRequested);

    // Needs a session that is not active, while the box further down needs an active one, so a
    // card never shows both. Permission alone is not enough: the project must allow team editing
    // as well.
    if (input.isConfigured && project.allowTeamEditing && !project.isCollaborationActive
        && input.canStartCollaboration) {
        described << QStringLiteral("Team editing enabled");
        PaintedBox* box = sessionBox(AppColors::gold, 0.05, 0.2, described.last(), AppColors::textSecondary,
            QStringLiteral("Start Collaboration"), AppColors::gold,
            QStringLiteral("audit_start_collaboration"), this);
        column->addWidget(box);
        // The name must match the one given to sessionBox() above; otherwise findChild() returns
        // null and the button stays unconnected.
        connect(box->findChild<TintedBox*>(QStringLiteral("audit_start_collaboration")), &TintedBox::tapped,
            this, &MyAuditCard::startCollaborationRequested);
    }
    // Team editing is not asked for here, so a running session can still be ended after it has
    // been switched off.
    if (input.isConfigured && project.isCollaborationActive && input.canEndCollaboration) {
        described << QStringLiteral("Live collaboration active");
        PaintedBox* box = sessionBox(AppColors::live, 0.05, 0.3, described.last(), AppColors::live,
            QStringLiteral("End Collaboration"), AppColors::error, QStringLiteral("audit_end_collaboration"),
            this);
        column->addWidget(box);
        connect(box->findChild<TintedBox*>(QStringLiteral("audit_end_collaboration")), &TintedBox::tapped,
            this, &MyAuditCard::endCollaborationRequested);
    }
    // The texts the card draws are no widgets of their own: a screen reader hears them with the card.
    setAccessibleDescription(described.join(QStringLiteral(", ")));

    // A tap on the card itself does the same as Edit: both emit openRequested().
    connect(this, &TintedBox::tapped, this, &MyAuditCard::openRequested);
}
