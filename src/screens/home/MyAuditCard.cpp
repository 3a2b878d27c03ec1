#include "screens/home/MyAuditCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "screens/home/AuditCardParts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"

namespace {
QWidget* noteLine(char32_t glyph, const QString& content, const QColor& colour, QWidget* parent)
{
    auto* box = new TintedBox(AppColors::withAlpha(colour, 0.10), Qt::transparent, 8, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    if (glyph != AppIcons::none) {
        row->addWidget(makeGlyphLabel(glyph, 13, colour, box), 0, Qt::AlignTop);
    }
    PlainLabel* line = makePlainLabel(content, AppFonts::sansFont(12, 500), colour, box, 2);
    row->addWidget(line, 1);
    return box;
}

// The owner's session box: a note at the left and one button at the right.
TintedBox* sessionBox(const QColor& colour, double fillOpacity, double borderOpacity, const QString& note,
    const QColor& noteColour, const QString& buttonText, const QColor& buttonColour,
    const QString& buttonName, QWidget* parent)
{
    auto* box = new TintedBox(
        AppColors::withAlpha(colour, fillOpacity), AppColors::withAlpha(colour, borderOpacity), 8, parent);
    box->setBorderWidth(1);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    row->addWidget(makePlainLabel(note, AppFonts::sansFont(12, 500), noteColour, box), 1);
    TintedBox* button = makeBoxButton(buttonText, AppIcons::none,
        {buttonColour, buttonColour, QColor(0xFF, 0xFF, 0xFF), 6, 12, 600, 12, 7}, box);
    button->setObjectName(buttonName);
    row->addWidget(button);
    return box;
}
} // namespace

MyAuditCard::MyAuditCard(const Input& input, QWidget* parent)
    : TintedBox(AppColors::surface, AppColors::border, 10, parent)
    , m_input(input)
{
    const Project& project = input.project;
    setObjectName(QStringLiteral("my_audit_card"));
    setAccessibleName(project.name);
    setTappable(true);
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
    header->addWidget(
        AuditCardParts::buildingTile(project.buildingType, AuditCardParts::statusIcon(project.status), status,
            AppColors::withAlpha(status, 0.2), this),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    PlainLabel* name
        = makePlainLabel(project.name, AppFonts::sansFont(16, 600), AppColors::textPrimary, this, 2);
    name->setObjectName(QStringLiteral("audit_name"));
    texts->addWidget(name);
    PlainLabel* details = makePlainLabel(
        AuditCardParts::joinPieces({enumLabel(project.buildingType), project.address, project.clientName}),
        AppFonts::sansFont(12), AppColors::textSecondary, this, 2);
    details->setObjectName(QStringLiteral("audit_details"));
    texts->addWidget(details);
    header->addLayout(texts, 1);
    header->addWidget(AuditCardParts::statusChip(project.status, this), 0, Qt::AlignTop);
    column->addLayout(header);

    const QString viewers = input.viewerNames.join(QStringLiteral(", "));
    if (input.isConfigured) {
        if (!project.isCollaborationActive && !input.viewerNames.isEmpty()) {
            column->addWidget(
                noteLine(AppIcons::eye, QStringLiteral("Viewing: ") + viewers, AppColors::teamBlue, this));
        }
    } else if (!input.viewerNames.isEmpty()) {
        column->addWidget(
            noteLine(AppIcons::none, QStringLiteral("Collaborating with ") + viewers, AppColors::live, this));
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    TintedBox* edit = AuditCardParts::actionButton(AppIcons::edit, QStringLiteral("Edit"), false, this);
    edit->setObjectName(QStringLiteral("audit_edit"));
    TintedBox* remove = AuditCardParts::actionButton(AppIcons::trash, QStringLiteral("Delete"), true, this);
    remove->setObjectName(QStringLiteral("audit_delete"));
    actions->addWidget(edit);
    actions->addWidget(remove);
    column->addLayout(actions);
    connect(edit, &TintedBox::tapped, this, &MyAuditCard::openRequested);
    connect(remove, &TintedBox::tapped, this, &MyAuditCard::deleteRequested);

    if (input.isConfigured && project.allowTeamEditing && !project.isCollaborationActive
        && input.canStartCollaboration) {
        TintedBox* box = sessionBox(AppColors::gold, 0.05, 0.2, QStringLiteral("Team editing enabled"),
            AppColors::textSecondary, QStringLiteral("Start Collaboration"), AppColors::gold,
            QStringLiteral("audit_start_collaboration"), this);
        column->addWidget(box);
        connect(box->findChild<TintedBox*>(QStringLiteral("audit_start_collaboration")), &TintedBox::tapped,
            this, &MyAuditCard::startCollaborationRequested);
    }
    if (input.isConfigured && project.isCollaborationActive && input.canEndCollaboration) {
        TintedBox* box = sessionBox(AppColors::live, 0.05, 0.3, QStringLiteral("Live collaboration active"),
            AppColors::live, QStringLiteral("End Collaboration"), AppColors::error,
            QStringLiteral("audit_end_collaboration"), this);
        column->addWidget(box);
        connect(box->findChild<TintedBox*>(QStringLiteral("audit_end_collaboration")), &TintedBox::tapped,
            this, &MyAuditCard::endCollaborationRequested);
    }

    connect(this, &TintedBox::tapped, this, &MyAuditCard::openRequested);
}
