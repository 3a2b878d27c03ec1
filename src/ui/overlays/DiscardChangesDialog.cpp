/*
 * Builds the panel that asks about unsaved input and turns the answer into a bool. Each button
 * dismisses the surrounding route with its own value, false or true. confirmDiscard shows the
 * panel, suspends until the route has a result and hands that on to its caller.
 */
#include "ui/overlays/DiscardChangesDialog.h"

#include <QVBoxLayout>

#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/TintedBox.h"

DiscardChangesDialog::DiscardChangesDialog(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("discard_dialog"));
    // The layout's parent is the panel itself, so the badge, texts and buttons are created inside
    // it.
    QVBoxLayout* column = makeDialogPanel(this);
    QWidget* panel = column->parentWidget();
    column->addWidget(
        makeDialogBadge(AppIcons::warning, QColor(AppColors::warning), panel), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    addDialogTitle(column, QStringLiteral("Discard changes?"),
        QStringLiteral("What you entered here is not saved yet."), panel);
    column->addSpacing(24);
    // Keeping the input comes first, where the focus lands: a second Escape or Enter loses nothing.
    auto [keep, discard]
        = addConfirmActions(column, {QStringLiteral("Keep Editing"), QStringLiteral("discard_dialog_keep")},
            {QStringLiteral("Discard"), QStringLiteral("discard_dialog_discard")}, QColor(AppColors::error),
            panel);
    connect(keep, &TintedBox::tapped, this, [this] { dismissWithFalse(this); });
    connect(discard, &TintedBox::tapped, this, [this] { dismissWithTrue(this); });
}

QCoro::Task<bool> confirmDiscard(QWidget* from)
{
    QCoro::Task<QVariant> shown = showDialog(from, new DiscardChangesDialog, panelDialogOptions());
    const QVariant answer = co_await shown;
    // ModalRoute::close() without a result completes with an invalid QVariant, which differs from
    // true, so a plain dismissal counts as keeping.
    co_return answer == QVariant(true);
}
