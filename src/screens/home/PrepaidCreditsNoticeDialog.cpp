#include "screens/home/PrepaidCreditsNoticeDialog.h"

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
// Primary is tinted with the gold accent; secondary is dark grey with a light label.
TintedBox* prepaidNoticeButton(const QString& label, bool primary, QWidget* parent)
{
    const BoxButtonStyle style = primary
        ? BoxButtonStyle{AppColors::withAlpha(AppColors::gold, 0.15),
            AppColors::withAlpha(AppColors::gold, 0.5), AppColors::gold, 12, 15, 600, 16, 14}
        : BoxButtonStyle{
            QColor(0x2A, 0x2A, 0x2A), AppColors::border, AppColors::textPrimary, 12, 15, 600, 16, 14};
    TintedBox* button = makeBoxButton(label, AppIcons::none, style, parent);
    button->setObjectName(primary ? QStringLiteral("prepaid_continue") : QStringLiteral("prepaid_cancel"));
    return button;
}
} // namespace

PrepaidCreditsNoticeDialog::PrepaidCreditsNoticeDialog(double auditRate, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("prepaid_credits_notice"));
    setMaximumWidth(420);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TintedBox(AppColors::card, AppColors::border, 16, this);
    outer->addWidget(panel);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(0);

    auto* badge = new TintedBox(AppColors::withAlpha(AppColors::warning, 0.15),
        AppColors::withAlpha(AppColors::warning, 0.3), 28, panel);
    badge->setFixedSize(56, 56);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(makeGlyphLabel(AppIcons::warning, 28, AppColors::warning, badge));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    QLabel* title = makePlainLabel(QStringLiteral("Prepaid Credits Exhausted"), AppFonts::sansFont(18, 600),
        AppColors::textPrimary, panel);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(6);
    QLabel* subtitle = makePlainLabel(QStringLiteral("Overflow billing will apply"), AppFonts::sansFont(14),
        AppColors::textSecondary, panel);
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);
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
    infoRow->addWidget(info, 1);
    frameColumn->addLayout(infoRow);

    auto* rateBox = new TintedBox(AppColors::card, AppColors::border, 8, frame);
    auto* rateRow = new QHBoxLayout(rateBox);
    rateRow->setContentsMargins(14, 12, 14, 12);
    rateRow->addWidget(makePlainLabel(
        QStringLiteral("Overage rate per audit"), AppFonts::sansFont(13), AppColors::textSecondary, rateBox));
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
    billed->setAlignment(Qt::AlignCenter);
    frameColumn->addWidget(billed);
    column->addWidget(frame);
    column->addSpacing(24);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    TintedBox* cancel = prepaidNoticeButton(QStringLiteral("Cancel"), false, panel);
    TintedBox* proceed = prepaidNoticeButton(QStringLiteral("Continue"), true, panel);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(proceed, 1);
    column->addLayout(buttons);

    connect(cancel, &TintedBox::tapped, this, [this] { Q_EMIT finished(false); });
    connect(proceed, &TintedBox::tapped, this, [this] { Q_EMIT finished(true); });
}
