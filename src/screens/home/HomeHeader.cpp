#include "screens/home/HomeHeader.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "screens/home/HomeTexts.h"
#include "screens/home/SyncStatusIndicator.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/AppWordmark.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {
TintedBox* chip(
    const QColor& colour, QWidget* lead, const QString& content, const QString& tooltip, QWidget* parent)
{
    auto* box = new TintedBox(AppColors::withAlpha(colour, 0.15), Qt::transparent, 14, parent);
    box->setTappable(true);
    box->setToolTip(tooltip);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 5, 12, 5);
    row->setSpacing(6);
    lead->setParent(box);
    row->addWidget(lead);
    row->addWidget(makePlainLabel(content, AppFonts::sansFont(12, 600), colour, box));
    return box;
}

// A small round icon button; the settings one carries an orange dot while the device is not signed in.
class HeaderIconButton : public TintedBox
{
public:
    HeaderIconButton(char32_t glyph, const QString& tooltip, bool dot, QWidget* parent)
        : TintedBox(Qt::transparent, Qt::transparent, 18, parent)
        , m_glyph(glyph)
        , m_dot(dot)
    {
        setTappable(true);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        TintedBox::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(AppColors::textSecondary);
        painter.setFont(AppFonts::iconFont(20));
        painter.drawText(rect(), Qt::AlignCenter, AppFonts::iconText(m_glyph));
        if (m_dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(AppColors::warning));
            painter.drawEllipse(QRectF(width() - 12, 4, 8, 8));
        }
    }

private:
    char32_t m_glyph;
    bool m_dot;
};
} // namespace

HomeHeader::HomeHeader(const Input& input, QVariantAnimation* spin, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home_header"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(20, 14, 16, 10);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    m_wordmark = new AppWordmark(this);
    m_grid->addWidget(m_wordmark, 0, 0);
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("home_header_actions"));
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_grid->addWidget(m_actions, 0, 2, Qt::AlignRight | Qt::AlignVCenter);

    if (input.isConfigured && !input.hasFullAccess) {
        TintedBox* limited = chip(AppColors::warning,
            makeGlyphLabel(AppIcons::lock, 13, AppColors::warning, nullptr), QStringLiteral("Limited"),
            HomeTexts::limitedAccessTooltip(input.allowedProjectCount), m_actions);
        limited->setObjectName(QStringLiteral("limited_access_chip"));
        row->addWidget(limited, 0, Qt::AlignVCenter);
        connect(limited, &TintedBox::tapped, this, &HomeHeader::limitedAccessChipTapped);
    }
    if (input.isConfigured && input.othersOnline > 0) {
        auto* dot = new TintedBox(AppColors::live, Qt::transparent, 4, nullptr);
        dot->setFixedSize(8, 8);
        TintedBox* online
            = chip(AppColors::live, dot, QString::number(input.othersOnline) + QStringLiteral(" online"),
                HomeTexts::teamMembersOnline(input.othersOnline), m_actions);
        online->setObjectName(QStringLiteral("online_chip"));
        row->addWidget(online, 0, Qt::AlignVCenter);
        connect(online, &TintedBox::tapped, this, &HomeHeader::onlineChipTapped);
    }
    if (input.isConfigured) {
        auto* sync = new SyncStatusIndicator(input.sync, spin, m_actions);
        row->addWidget(sync);
        connect(sync, &SyncStatusIndicator::retryRequested, this, &HomeHeader::syncRetryRequested);
    }
    auto* refresh = new HeaderIconButton(AppIcons::refresh, QStringLiteral("Refresh (F5)"), false, m_actions);
    refresh->setObjectName(QStringLiteral("home_refresh"));
    row->addWidget(refresh);
    connect(refresh, &TintedBox::tapped, this, &HomeHeader::refreshRequested);
    auto* settings = new HeaderIconButton(
        AppIcons::settings, QStringLiteral("Settings"), !input.isConfigured, m_actions);
    settings->setObjectName(QStringLiteral("home_settings"));
    row->addWidget(settings);
    connect(settings, &TintedBox::tapped, this, &HomeHeader::settingsRequested);
}

bool HomeHeader::needsTwoRows(int width) const
{
    const QMargins margins = m_grid->contentsMargins();
    return width < margins.left() + m_wordmark->sizeHint().width() + m_grid->horizontalSpacing()
        + m_actions->sizeHint().width() + margins.right();
}

QSize HomeHeader::minimumSizeHint() const
{
    // Narrower than the title and the actions side by side, the actions go below the title rather than
    // the title giving up its logo and byline.
    const QMargins margins = m_grid->contentsMargins();
    const int width = std::max(m_wordmark->minimumSizeHint().width(), m_actions->minimumSizeHint().width());
    return {margins.left() + width + margins.right(), QWidget::minimumSizeHint().height()};
}

void HomeHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool twoRows = needsTwoRows(width());
    if (twoRows == m_twoRows)
        return;
    m_twoRows = twoRows;
    m_grid->removeWidget(m_actions);
    if (twoRows)
        m_grid->addWidget(m_actions, 1, 0, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    else
        m_grid->addWidget(m_actions, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
}
