#include "ui/collaboration/CollaborationPrompts.h"

#include "ui/collaboration/CollaborationDialogs.h"

DialogOptions panelDialogOptions()
{
    DialogOptions options;
    options.barrierColor = QColor(0, 0, 0, 179);
    options.transitionMs = 200;
    options.transition = scaleFadeDialogTransition;
    options.horizontalMargin = 24;
    options.maxWidth = 420;
    options.drawSurface = false;
    return options;
}

QCoro::Task<> showCollaborationStartedDialog(QWidget* from, QString auditName)
{
    auto* dialog = new CollaborationStartedDialog(auditName, nullptr);
    QObject::connect(
        dialog, &CollaborationStartedDialog::finished, dialog, [dialog] { dismissRoute(dialog); });
    QCoro::Task<QVariant> shown = showDialog(from, dialog, panelDialogOptions());
    co_await shown;
}

QCoro::Task<bool> askEndCollaboration(QWidget* from, QString auditName)
{
    auto* dialog = new EndCollaborationDialog(auditName, nullptr);
    QObject::connect(dialog, &EndCollaborationDialog::finished, dialog,
        [dialog](bool endSession) { dismissRoute(dialog, endSession); });
    QCoro::Task<QVariant> shown = showDialog(from, dialog, panelDialogOptions());
    const QVariant answer = co_await shown;
    co_return answer == QVariant(true);
}
