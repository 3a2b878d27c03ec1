/*
 * Builds a panel with an icon, a title and a single OK button, and shows it as an overlay whose
 * closing the caller can await.
 */
#include "screens/templates/SessionExpiredDialog.h"

#include <QVBoxLayout>

#include "ui/collaboration/CollaborationPrompts.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/TintedBox.h"

SessionExpiredDialog::SessionExpiredDialog(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("session_expired_dialog"));
    QVBoxLayout* column = makeDialogPanel(this);
    // The panel that holds the column is the parent of the parts added below, so they belong to it
    // and not to the bare dialog widget.
    QWidget* panel = column->parentWidget();
    column->addWidget(makeIconTile(AppIcons::warningCircle, QColor(AppColors::error),
                          AppColors::withAlpha(AppColors::error, 0.15),
                          AppColors::withAlpha(AppColors::error, 0.3), 56, 14, panel),
        0, Qt::AlignHCenter);
    column->addSpacing(16);
    addDialogTitle(column, QStringLiteral("Session Expired"),
        QStringLiteral("Please log out and log back in to continue."), panel);
    column->addSpacing(24);
    TintedBox* ok = makeBoxButton(
        QStringLiteral("OK"), AppIcons::none, DialogButtonStyles::solid(AppColors::gold), panel);
    ok->setObjectName(QStringLiteral("session_expired_ok"));
    column->addWidget(ok);
    connect(ok, &TintedBox::tapped, this, &SessionExpiredDialog::finished);
    // The one answer takes the keys at once, so Enter or Space closes the dialog.
    ok->setFocus(Qt::OtherFocusReason);
    // Focus given to the dialog widget itself goes on to the button.
    setFocusProxy(ok);
}

QCoro::Task<> showSessionExpiredDialog(QWidget* from)
{
    auto* dialog = new SessionExpiredDialog(nullptr);
    // A tap on OK arrives here through finished and takes down the dialog whose task is awaited
    // below; with the dialog as context, the connection ends with it.
    QObject::connect(dialog, &SessionExpiredDialog::finished, dialog, [dialog] { dismissRoute(dialog); });
    QCoro::Task<QVariant> shown = showDialog(from, dialog, panelDialogOptions());
    co_await shown;
}
