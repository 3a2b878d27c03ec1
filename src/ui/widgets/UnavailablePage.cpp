/*
 * Lays out a centred column of icon, reason and button under an app bar, and passes the button's
 * click on as backRequested(). The page does not navigate itself; whoever shows it connects to
 * that signal.
 */
#include "ui/widgets/UnavailablePage.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/AppBar.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

UnavailablePage::UnavailablePage(const QString& title, const QString& prefix, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(prefix + QStringLiteral("_page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppBar(title, this));
    // Spare height is shared 1 to 2 with the stretch at the end, so the message sits above the
    // middle: of 300 spare pixels, 100 go above it.
    column->addStretch(1);
    column->addWidget(
        new PhosphorIcon(AppIcons::warningCircle, 40, AppColors::textSecondary, this), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    // Empty until setReason() is called.
    m_reason = new PlainLabel(
        QString(), AppTextStyles::bodySecondary().withSize(15).withColor(AppColors::textPrimary), this);
    m_reason->setObjectName(prefix + QStringLiteral("_text"));
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setWordWrap(true);
    m_reason->setContentsMargins(24, 0, 24, 0);
    column->addWidget(m_reason);
    column->addSpacing(20);
    auto* back = new QPushButton(QStringLiteral("Back to area"), this);
    back->setObjectName(prefix + QStringLiteral("_back"));
    connect(back, &QPushButton::clicked, this, &UnavailablePage::backRequested);
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(2);
}

void UnavailablePage::setReason(const QString& text)
{
    m_reason->setText(text);
}
