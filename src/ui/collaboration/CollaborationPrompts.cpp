/*
 * Shows each collaboration dialog and suspends the calling coroutine until it is closed. The
 * dialog's finished signal is wired to dismissRoute before showDialog runs, so a tap closes the
 * route.
 */
#include "ui/collaboration/CollaborationPrompts.h"

#include "ui/collaboration/CollaborationDialogs.h"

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
    // Only a true answer counts; an invalid QVariant compares unequal and gives false.
    co_return answer == QVariant(true);
}
