#include "screens/home/TeamAuditDetailsSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/BoxButton.h"
#include "ui/theme/HomeStyle.h"
#include "screens/home/HomeTexts.h"
#include "ui/widgets/TintedBox.h"

using namespace HomeStyle;

namespace {
// One line of the sheet: icon, label, and the value at the right.
QWidget* auditInfoRow(
    QChar glyph, const QString& name, const QString& value, const QColor& colour, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(8);
    layout->addWidget(icon(glyph, 16, metaText, row));
    layout->addWidget(label(name, monoFont(12), secondaryText, row));
    layout->addStretch();
    QLabel* valueLabel = label(value, textFont(14, 500), colour, row);
    valueLabel->setObjectName(QStringLiteral("info_value"));
    layout->addWidget(valueLabel);
    return row;
}

QWidget* note(const QString& content, const QColor& colour, QWidget* parent)
{
    auto* box = new TintedBox(withAlpha(colour, 0.10), withAlpha(colour, 0.3), 10, parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    QLabel* line = label(content, textFont(13), colour, box);
    line->setObjectName(QStringLiteral("access_note"));
    line->setWordWrap(true);
    layout->addWidget(line);
    return box;
}
} // namespace

TeamAuditDetailsSheet::TeamAuditDetailsSheet(
    const CloudAudit& audit, const QStringList& viewerNames, bool canOpen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("team_audit_details"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(icon(Icon::team, 22, creatorBlue, this), 0, Qt::AlignTop);
    PlainLabel* name = label(audit.name, textFont(18, 600), text, this, 2);
    name->setObjectName(QStringLiteral("sheet_title"));
    title->addWidget(name, 1);
    column->addLayout(title);
    column->addSpacing(18);

    column->addWidget(
        auditInfoRow(Icon::person, QStringLiteral("Created by"), audit.creatorName, creatorBlue, this));
    column->addWidget(
        auditInfoRow(Icon::buildings, QStringLiteral("Type"), enumLabel(audit.buildingType), text, this));
    if (const auto location = audit.locationText()) {
        column->addWidget(auditInfoRow(Icon::house, QStringLiteral("Location"), *location, text, this));
    }
    if (audit.clientName) {
        column->addWidget(
            auditInfoRow(Icon::briefcase, QStringLiteral("Client"), *audit.clientName, text, this));
    }
    column->addWidget(
        auditInfoRow(Icon::circle, QStringLiteral("Status"), enumLabel(audit.status), text, this));

    if (!viewerNames.isEmpty()) {
        auto* viewers = new TintedBox(withAlpha(live, 0.10), Qt::transparent, 10, this);
        auto* row = new QHBoxLayout(viewers);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        row->addWidget(icon(Icon::eye, 16, live, viewers));
        QLabel* count = label(HomeTexts::viewingThisAudit(static_cast<int>(viewerNames.size())),
            textFont(13, 500), live, viewers);
        count->setObjectName(QStringLiteral("viewers_note"));
        row->addWidget(count, 1);
        column->addSpacing(6);
        column->addWidget(viewers);
    }
    column->addSpacing(16);

    TintedBox* button = nullptr;
    if (audit.allowTeamEditing && audit.isCollaborationActive) {
        column->addWidget(note(
            QStringLiteral("Live collaboration is active. You can view and edit this audit."), live, this));
        button = makeBoxButton(QStringLiteral("Join Live Collaboration"), Icon::broadcast,
            {live, live, page, 10, 15, 600, 16, 14}, this);
    } else if (audit.allowTeamEditing) {
        column->addWidget(
            note(QStringLiteral("Team access enabled but collaboration is not active. You can view "
                                "this audit. Ask ")
                    + audit.creatorName + QStringLiteral(" to start a live session to edit."),
                warningOrange, this));
        button = makeBoxButton(QStringLiteral("View Audit (Read Only)"), Icon::eye,
            {Qt::transparent, warningOrange, warningOrange, 10, 15, 600, 16, 14}, this);
    } else {
        column->addWidget(note(QStringLiteral("This audit is view-only. Ask ") + audit.creatorName
                + QStringLiteral(" to enable team editing."),
            secondaryText, this));
    }
    if (button) {
        button->setObjectName(QStringLiteral("team_audit_open"));
        column->addSpacing(14);
        column->addWidget(button);
        connect(button, &TintedBox::tapped, this, [this, canOpen] {
            Q_EMIT closeRequested();
            if (canOpen) {
                Q_EMIT openRequested();
            }
        });
    }
}
