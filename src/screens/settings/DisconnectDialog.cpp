/*
 * Builds the dialog that asks before disconnecting and turns its answer into a bool. The
 * constructor puts a title, a box with the company's name and two buttons into a shared dialog
 * panel, and each button closes the dialog with its own answer. confirmDisconnect() shows the
 * dialog and waits for that answer.
 */
#include "screens/settings/DisconnectDialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/collaboration/CollaborationPrompts.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

DisconnectDialog::DisconnectDialog(const std::optional<QString>& companyName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("disconnect_dialog"));
    QVBoxLayout* column = makeDialogPanel(this);
    // The helper returns only the layout; the panel it lies on is needed as the parent of
    // everything added below.
    QWidget* panel = column->parentWidget();
    addDialogTitle(column, QStringLiteral("Disconnect?"), QStringLiteral("Cloud sync will stop"), panel);
    column->addSpacing(20);

    auto* box = new TintedBox(AppColors::surface, AppColors::border, 12, panel);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(makeIconTile(AppIcons::buildings, QColor(AppColors::gold),
        AppColors::withAlpha(AppColors::gold, 0.10), Qt::transparent, 40, 10, box));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A missing name and an empty one are treated alike, so the box never shows a blank line.
    const QString name
        = companyName && !companyName->isEmpty() ? *companyName : QStringLiteral("Cloud Connection");
    PlainLabel* nameLabel
        = makePlainLabel(name, AppFonts::sansFont(15, 600), QColor(AppColors::textPrimary), box, 2);
    nameLabel->setObjectName(QStringLiteral("disconnect_dialog_company"));
    // With its own width ignored, a long name wraps within the two lines allowed instead of
    // stretching the dialog.
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(nameLabel);
    // Two lines at a phone's width rather than cut at the box's edge.
    PlainLabel* stays = makePlainLabel(QStringLiteral("Local data will remain on device"),
        AppFonts::sansFont(13), QColor(AppColors::textSecondary), box, 2);
    stays->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(stays);
    row->addLayout(texts, 1);
    column->addWidget(box);
    column->addSpacing(24);

    // The local name disconnect hides QObject::disconnect() for the rest of the constructor.
    auto [cancel, disconnect]
        = addConfirmActions(column, {QStringLiteral("Cancel"), QStringLiteral("disconnect_dialog_cancel")},
            {QStringLiteral("Disconnect"), QStringLiteral("disconnect_dialog_confirm")},
            QColor(AppColors::error), panel);
    connect(cancel, &TintedBox::tapped, this, [this] { dismissWithFalse(this); });
    connect(disconnect, &TintedBox::tapped, this, [this] { dismissWithTrue(this); });
}

// The name is taken by value because a coroutine can outlive the caller's arguments once it is
// suspended.
QCoro::Task<bool> confirmDisconnect(QWidget* from, std::optional<QString> companyName)
{
    QCoro::Task<QVariant> shown = showDialog(from, new DisconnectDialog(companyName), panelDialogOptions());
    const QVariant answer = co_await shown;
    // An answer that carries no value counts as a no, so only an explicit true lets the caller go
    // on.
    co_return answer.isValid() && answer.toBool();
}
