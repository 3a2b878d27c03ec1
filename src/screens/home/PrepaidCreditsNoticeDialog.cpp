/*
 * Tells the user that the prepaid credits are used up, shows the overage rate and asks whether to
 * continue. The constructor builds the panel from top to bottom: badge, title, a framed
 * explanation with the rate, then the two buttons. Both answers leave through finished(), false
 * for Cancel and true for Continue. Nothing is billed or closed here; that is up to the receiver
 * of the signal.
 */
#include "screens/home/PrepaidCreditsNoticeDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "screens/home/HomeTexts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

PrepaidCreditsNoticeDialog::PrepaidCreditsNoticeDialog(double auditRate, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("prepaid_credits_notice"));
    QVBoxLayout* column = makeDialogPanel(this);
    // The column is the layout of the panel, so its parent widget is the panel itself, which the
    // widgets below need as their parent.
    QWidget* panel = column->parentWidget();

    column->addWidget(makeDialogBadge(AppIcons::warning, AppColors::warning, panel), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    addDialogTitle(column, QStringLiteral("Prepaid Credits Exhausted"),
        QStringLiteral("Overflow billing will apply"), panel);
    column->addSpacing(20);

    auto* frame = new TintedBox(AppColors::surface, AppColors::border, 12, panel);
    auto* frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(16, 16, 16, 16);
    frameColumn->setSpacing(12);
    auto* infoRow = new QHBoxLayout;
    infoRow->setSpacing(10);
    infoRow->addWidget(makeGlyphLabel(AppIcons::info, 18, AppColors::warning, frame), 0, Qt::AlignTop);
    QLabel* info = makePlainLabel(QStringLiteral("Your prepaid audit credits have been used up."),
        AppFonts::sansFont(14), AppColors::textPrimary, frame);
    info->setWordWrap(true);
    // The stretch gives the wrapped text all the width beside the glyph.
    infoRow->addWidget(info, 1);
    frameColumn->addLayout(infoRow);

    auto* rateBox = new TintedBox(AppColors::card, AppColors::border, 8, frame);
    auto* rateRow = new QHBoxLayout(rateBox);
    rateRow->setContentsMargins(14, 12, 14, 12);
    rateRow->addWidget(makePlainLabel(
        QStringLiteral("Overage rate per audit"), AppFonts::sansFont(13), AppColors::textSecondary, rateBox));
    // Keeps the caption at the left and the rate at the right edge.
    rateRow->addStretch();
    QLabel* rate = makePlainLabel(
        HomeTexts::overageRate(auditRate), AppFonts::monoFont(16, 600), AppColors::warning, rateBox);
    rate->setObjectName(QStringLiteral("prepaid_rate"));
    rateRow->addWidget(rate);
    frameColumn->addWidget(rateBox);

    QLabel* billed = makePlainLabel(
        QStringLiteral("This audit will be billed at the standard overage rate on your next invoice."),
        AppFonts::sansFont(12), AppColors::textSecondary, frame);
    billed->setWordWrap(true);
    // Centres each wrapped line, not just the label as a whole.
    billed->setAlignment(Qt::AlignCenter);
    frameColumn->addWidget(billed);
    column->addWidget(frame);
    column->addSpacing(24);

    const ConfirmButtons buttons
        = addConfirmActions(column, {QStringLiteral("Cancel"), QStringLiteral("prepaid_cancel")},
            {QStringLiteral("Continue"), QStringLiteral("prepaid_continue")}, AppColors::gold, panel);
    // The lambdas add the answer that tells the two buttons apart. With the dialog as context,
    // they are disconnected when it is deleted.
    connect(buttons.decline, &TintedBox::tapped, this, [this] { Q_EMIT finished(false); });
    connect(buttons.confirm, &TintedBox::tapped, this, [this] { Q_EMIT finished(true); });
}
