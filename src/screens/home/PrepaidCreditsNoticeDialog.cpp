#include "screens/home/PrepaidCreditsNoticeDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/widgets/BoxButton.h"
#include "ui/theme/HomeStyle.h"
#include "screens/home/HomeTexts.h"
#include "ui/widgets/TintedBox.h"

namespace {
// Primary is tinted with the gold accent; secondary is dark grey with a light label.
TintedBox* prepaidNoticeButton(const QString& label, bool primary, QWidget* parent)
{
    using namespace HomeStyle;
    const BoxButtonStyle style = primary
        ? BoxButtonStyle{withAlpha(gold, 0.15), withAlpha(gold, 0.5), gold, 12, 15, 600, 16, 14}
        : BoxButtonStyle{QColor(0x2A, 0x2A, 0x2A), border, text, 12, 15, 600, 16, 14};
    TintedBox* button = makeBoxButton(label, QChar(), style, parent);
    button->setObjectName(primary ? QStringLiteral("prepaid_continue") : QStringLiteral("prepaid_cancel"));
    return button;
}
} // namespace

PrepaidCreditsNoticeDialog::PrepaidCreditsNoticeDialog(double auditRate, QWidget* parent)
    : QWidget(parent)
{
    using namespace HomeStyle;
    setObjectName(QStringLiteral("prepaid_credits_notice"));
    setMaximumWidth(420);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TintedBox(raisedSurface, border, 16, this);
    outer->addWidget(panel);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(0);

    auto* badge = new TintedBox(withAlpha(warningOrange, 0.15), withAlpha(warningOrange, 0.3), 28, panel);
    badge->setFixedSize(56, 56);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(icon(Icon::warning, 28, warningOrange, badge));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    QLabel* title = label(QStringLiteral("Prepaid Credits Exhausted"), textFont(18, 600), text, panel);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(6);
    QLabel* subtitle
        = label(QStringLiteral("Overflow billing will apply"), textFont(14), secondaryText, panel);
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);
    column->addSpacing(20);

    auto* frame = new TintedBox(cardSurface, border, 12, panel);
    auto* frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(16, 16, 16, 16);
    frameColumn->setSpacing(12);
    auto* infoRow = new QHBoxLayout;
    infoRow->setSpacing(10);
    infoRow->addWidget(icon(Icon::info, 18, warningOrange, frame), 0, Qt::AlignTop);
    QLabel* info
        = label(QStringLiteral("Your prepaid audit credits have been used up."), textFont(14), text, frame);
    info->setWordWrap(true);
    infoRow->addWidget(info, 1);
    frameColumn->addLayout(infoRow);

    auto* rateBox = new TintedBox(raisedSurface, border, 8, frame);
    auto* rateRow = new QHBoxLayout(rateBox);
    rateRow->setContentsMargins(14, 12, 14, 12);
    rateRow->addWidget(label(QStringLiteral("Overage rate per audit"), textFont(13), secondaryText, rateBox));
    rateRow->addStretch();
    QLabel* rate = label(HomeTexts::overageRate(auditRate), monoFont(16, 600), warningOrange, rateBox);
    rate->setObjectName(QStringLiteral("prepaid_rate"));
    rateRow->addWidget(rate);
    frameColumn->addWidget(rateBox);

    QLabel* billed = label(
        QStringLiteral("This audit will be billed at the standard overage rate on your next invoice."),
        textFont(12), secondaryText, frame);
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
