/*
 * Lays out two dialogs, one that tells of a started session and one that asks before ending it.
 * Both fill a panel from makeDialogPanel from top to bottom and share auditBox for the framed
 * audit name. Neither closes itself: a tap only emits finished, and whoever shows the dialog has
 * to act on it.
 */
#include "ui/collaboration/CollaborationDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {
// A box naming the audit with an icon in front and a coloured line under the name.
QWidget* auditBox(char32_t glyph, const QColor& iconColor, const QString& name, const QString& line,
    const QColor& lineColor, int lineMaxLines, QWidget* parent)
{
    auto* box = new TintedBox(AppColors::surface, AppColors::border, 12, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    // Aligned to the top so that the icon stays level with the start of the name when the texts
    // beside it wrap.
    row->addWidget(
        makeIconTile(glyph, iconColor, AppColors::withAlpha(iconColor, 0.12), Qt::transparent, 40, 10, box),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    PlainLabel* nameLabel = makePlainLabel(name, AppFonts::sansFont(15, 600), AppColors::textPrimary, box, 2);
    nameLabel->setObjectName(QStringLiteral("audit_name"));
    texts->addWidget(nameLabel);
    // The caller sets the line limit: the short "Live session is now active" gets one line, the
    // longer warning of the end dialog two. The name above may take two in either dialog.
    PlainLabel* lineLabel = makePlainLabel(line, AppFonts::sansFont(12, 500), lineColor, box, lineMaxLines);
    texts->addWidget(lineLabel);
    row->addLayout(texts, 1);
    return box;
}
} // namespace

CollaborationStartedDialog::CollaborationStartedDialog(const QString& auditName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("collaboration_started_dialog"));
    QVBoxLayout* column = makeDialogPanel(this);
    // makeDialogPanel returns the layout; the widget it lays out is the panel, which becomes the
    // parent of the content below.
    QWidget* panel = column->parentWidget();

    column->addWidget(makeDialogBadge(AppIcons::broadcast, AppColors::live, panel), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    addDialogTitle(column, QStringLiteral("Collaboration Started"),
        QStringLiteral("Your team can now collaborate in real-time"), panel);
    column->addSpacing(20);
    column->addWidget(auditBox(AppIcons::clipboard, AppColors::gold, auditName,
        QStringLiteral("Live session is now active"), AppColors::live, 1, panel));
    column->addSpacing(24);

    TintedBox* gotIt = makeBoxButton(
        QStringLiteral("Got it"), AppIcons::none, DialogButtonStyles::solid(AppColors::live), panel);
    gotIt->setObjectName(QStringLiteral("collaboration_started_ok"));
    column->addWidget(gotIt);
    // A signal connected to a signal: this dialog has a single outcome, so finished carries no
    // value.
    connect(gotIt, &TintedBox::tapped, this, &CollaborationStartedDialog::finished);
}

EndCollaborationDialog::EndCollaborationDialog(const QString& auditName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("end_collaboration_dialog"));
    QVBoxLayout* column = makeDialogPanel(this);
    QWidget* panel = column->parentWidget();

    addDialogTitle(column, QStringLiteral("End Collaboration?"),
        QStringLiteral("This will stop the live session"), panel);
    column->addSpacing(20);
    // Replaced before the box is built, so that the box never shows a blank name.
    const QString name = auditName.isEmpty() ? QStringLiteral("this audit") : auditName;
    column->addWidget(auditBox(AppIcons::warning, AppColors::warning, name,
        QStringLiteral("Team members will no longer see live updates"), AppColors::textSecondary, 2, panel));
    column->addSpacing(24);

    const ConfirmButtons buttons
        = addConfirmActions(column, {QStringLiteral("Cancel"), QStringLiteral("end_collaboration_cancel")},
            {QStringLiteral("End Session"), QStringLiteral("end_collaboration_confirm")}, AppColors::error,
            panel);
    // The two buttons differ only in the answer they attach: false keeps the session, true asks
    // for its end. The dialog does not end the session itself.
    connect(buttons.decline, &TintedBox::tapped, this, [this] { Q_EMIT finished(false); });
    connect(buttons.confirm, &TintedBox::tapped, this, [this] { Q_EMIT finished(true); });
}
