#include "screens/home/CompanyAccessBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"

CompanyAccessBanner::CompanyAccessBanner(LockReason reason, QWidget* parent)
    : TintedBox(Qt::transparent, Qt::transparent, 0, parent)
    , m_colour(reason == LockReason::companyInvalid ? AppColors::error : AppColors::warning)
{
    setObjectName(QStringLiteral("company_access_banner"));
    const bool invalid = reason == LockReason::companyInvalid;
    setColors(AppColors::withAlpha(m_colour, 0.15), Qt::transparent);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(makeGlyphLabel(invalid ? AppIcons::warning : AppIcons::lock, 22, m_colour, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = makePlainLabel(
        invalid ? QStringLiteral("Company No Longer Available") : QStringLiteral("Login Required"),
        AppFonts::sansFont(14, 600), m_colour, this);
    title->setObjectName(QStringLiteral("banner_title"));
    texts->addWidget(title);
    QLabel* message
        = makePlainLabel(invalid ? QStringLiteral("Please contact your administrator or change company code.")
                                 : QStringLiteral("Please login to create or view audits."),
            AppFonts::sansFont(12), AppColors::withAlpha(m_colour, 0.8), this);
    message->setWordWrap(true);
    texts->addWidget(message);
    row->addLayout(texts, 1);
    TintedBox* button = makeBoxButton(invalid ? QStringLiteral("Settings") : QStringLiteral("Login"),
        invalid ? AppIcons::settings : AppIcons::signIn,
        {m_colour, m_colour, QColor(0xFF, 0xFF, 0xFF), 8, 13, 600, 14, 8}, this);
    button->setObjectName(QStringLiteral("banner_action"));
    row->addWidget(button);
    connect(button, &TintedBox::tapped, this, &CompanyAccessBanner::actionRequested);
}

void CompanyAccessBanner::paintEvent(QPaintEvent* event)
{
    TintedBox::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColors::withAlpha(m_colour, 0.3));
}
