/*
 * Lays out the details of one audit from top to bottom: title, info rows, an optional viewers box,
 * then a note on access and perhaps a button. Everything is built once from the constructor's
 * arguments, so a later change of the audit or its viewers does not show in an open sheet. The
 * audit's two flags, team editing and active collaboration, choose the note and the button. The
 * sheet opens nothing itself: a tap on the button is passed on as signals.
 */
#include "screens/home/TeamAuditDetailsSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "screens/home/HomeTexts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {
// One line of the sheet: icon, label, and the value at the right.
QWidget* auditInfoRow(
    char32_t glyph, const QString& name, const QString& value, const QColor& colour, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    // The bottom margin of 10 is what separates the rows, since the sheet's own column has a
    // spacing of 0.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(8);
    layout->addWidget(makeGlyphLabel(glyph, 16, AppColors::textHint, row));
    layout->addWidget(makePlainLabel(name, AppFonts::monoFont(12), AppColors::textSecondary, row));
    // The stretch sits between label and value, which pushes the value to the right edge.
    layout->addStretch();
    QLabel* valueLabel = makePlainLabel(value, AppFonts::sansFont(14, 500), colour, row);
    valueLabel->setObjectName(QStringLiteral("info_value"));
    layout->addWidget(valueLabel);
    return row;
}

// A tinted box around one text. Fill and border are the text's own colour at 10 % and 30 %
// opacity, so a caller picks the mood with a single colour.
QWidget* note(const QString& content, const QColor& colour, QWidget* parent)
{
    auto* box
        = new TintedBox(AppColors::withAlpha(colour, 0.10), AppColors::withAlpha(colour, 0.3), 10, parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    QLabel* line = makePlainLabel(content, AppFonts::sansFont(13), colour, box);
    line->setObjectName(QStringLiteral("access_note"));
    // The notes are whole sentences and one contains the creator's name, so their length varies
    // and they must be able to wrap.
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
    title->addWidget(makeGlyphLabel(AppIcons::team, 22, AppColors::teamBlue, this), 0, Qt::AlignTop);
    PlainLabel* name
        = makePlainLabel(audit.name, AppFonts::sansFont(18, 600), AppColors::textPrimary, this, 2);
    name->setObjectName(QStringLiteral("sheet_title"));
    title->addWidget(name, 1);
    column->addLayout(title);
    column->addSpacing(18);

    column->addWidget(auditInfoRow(
        AppIcons::person, QStringLiteral("Created by"), audit.creatorName, AppColors::teamBlue, this));
    column->addWidget(auditInfoRow(AppIcons::buildings, QStringLiteral("Type"), enumLabel(audit.buildingType),
        AppColors::textPrimary, this));
    // Location and client are optional: a missing one leaves its row out instead of showing an
    // empty value. The other rows are always present.
    if (const auto location = audit.locationText()) {
        column->addWidget(auditInfoRow(
            AppIcons::house, QStringLiteral("Location"), *location, AppColors::textPrimary, this));
    }
    if (audit.clientName) {
        column->addWidget(auditInfoRow(
            AppIcons::briefcase, QStringLiteral("Client"), *audit.clientName, AppColors::textPrimary, this));
    }
    column->addWidget(auditInfoRow(
        AppIcons::circle, QStringLiteral("Status"), enumLabel(audit.status), AppColors::textPrimary, this));

    // With nobody viewing, the box and its 6 px gap are both left out, so only the 16 px before
    // the note remain.
    if (!viewerNames.isEmpty()) {
        auto* viewers = new TintedBox(AppColors::withAlpha(AppColors::live, 0.10), Qt::transparent, 10, this);
        auto* row = new QHBoxLayout(viewers);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        row->addWidget(makeGlyphLabel(AppIcons::eye, 16, AppColors::live, viewers));
        QLabel* count = makePlainLabel(HomeTexts::viewingThisAudit(static_cast<int>(viewerNames.size())),
            AppFonts::sansFont(13, 500), AppColors::live, viewers);
        count->setObjectName(QStringLiteral("viewers_note"));
        row->addWidget(count, 1);
        column->addSpacing(6);
        column->addWidget(viewers);
    }
    column->addSpacing(16);

    // Stays null in the view-only case, which offers no button; the shared code after the three
    // cases relies on that.
    TintedBox* button = nullptr;
    // The order of the cases matters. Both flags set means joining live; team editing without a
    // session means read only; without team editing the audit is view-only, even if its
    // collaboration flag is set.
    if (audit.allowTeamEditing && audit.isCollaborationActive) {
        column->addWidget(
            note(QStringLiteral("Live collaboration is active. You can view and edit this audit."),
                AppColors::live, this));
        button = makeBoxButton(QStringLiteral("Join Live Collaboration"), AppIcons::broadcast,
            {AppColors::live, AppColors::live, AppColors::background, 10, 15, 600, 16, 14}, this);
    } else if (audit.allowTeamEditing) {
        column->addWidget(
            note(QStringLiteral("Team access enabled but collaboration is not active. You can view "
                                "this audit. Ask ")
                    + audit.creatorName + QStringLiteral(" to start a live session to edit."),
                AppColors::warning, this));
        button = makeBoxButton(QStringLiteral("View Audit (Read Only)"), AppIcons::eye,
            {Qt::transparent, AppColors::warning, AppColors::warning, 10, 15, 600, 16, 14}, this);
    } else {
        column->addWidget(note(QStringLiteral("This audit is view-only. Ask ") + audit.creatorName
                + QStringLiteral(" to enable team editing."),
            AppColors::textSecondary, this));
    }
    if (button) {
        button->setObjectName(QStringLiteral("team_audit_open"));
        column->addSpacing(14);
        column->addWidget(button);
        // canOpen is copied into the lambda because the constructor's parameter is gone by the
        // time of a tap. If it is false, the tap only closes the sheet.
        connect(button, &TintedBox::tapped, this, [this, canOpen] {
            // Both signals come from this object, so a handler of closeRequested() must keep the
            // sheet alive until the lambda has returned, for example by using deleteLater().
            Q_EMIT closeRequested();
            if (canOpen) {
                Q_EMIT openRequested();
            }
        });
    }
}
