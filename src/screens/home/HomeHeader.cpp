#include "screens/home/HomeHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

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
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 16, 10);
    row->setSpacing(8);

    row->addWidget(new AppWordmark(this));
    row->addStretch();

    if (input.isConfigured && !input.hasFullAccess) {
        TintedBox* limited
            = chip(AppColors::warning, makeGlyphLabel(AppIcons::lock, 13, AppColors::warning, nullptr),
                QStringLiteral("Limited"), HomeTexts::limitedAccessTooltip(input.allowedProjectCount), this);
        limited->setObjectName(QStringLiteral("limited_access_chip"));
        row->addWidget(limited, 0, Qt::AlignVCenter);
        connect(limited, &TintedBox::tapped, this, &HomeHeader::limitedAccessChipTapped);
    }
    if (input.isConfigured && input.othersOnline > 0) {
        auto* dot = new TintedBox(AppColors::live, Qt::transparent, 4, nullptr);
        dot->setFixedSize(8, 8);
        TintedBox* online
            = chip(AppColors::live, dot, QString::number(input.othersOnline) + QStringLiteral(" online"),
                HomeTexts::teamMembersOnline(input.othersOnline), this);
        online->setObjectName(QStringLiteral("online_chip"));
        row->addWidget(online, 0, Qt::AlignVCenter);
        connect(online, &TintedBox::tapped, this, &HomeHeader::onlineChipTapped);
    }
    if (input.isConfigured) {
        auto* sync = new SyncStatusIndicator(input.sync, spin, this);
        row->addWidget(sync);
        connect(sync, &SyncStatusIndicator::retryRequested, this, &HomeHeader::syncRetryRequested);
    }
    auto* refresh = new HeaderIconButton(AppIcons::refresh, QStringLiteral("Refresh (F5)"), false, this);
    refresh->setObjectName(QStringLiteral("home_refresh"));
    row->addWidget(refresh);
    connect(refresh, &TintedBox::tapped, this, &HomeHeader::refreshRequested);
    auto* settings
        = new HeaderIconButton(AppIcons::settings, QStringLiteral("Settings"), !input.isConfigured, this);
    settings->setObjectName(QStringLiteral("home_settings"));
    row->addWidget(settings);
    connect(settings, &TintedBox::tapped, this, &HomeHeader::settingsRequested);
}
