#include "screens/home/SyncStatusIndicator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"

SyncStatusIndicator::SyncStatusIndicator(SyncStatus status, QVariantAnimation* spin, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_spin(spin)
{
    setObjectName(QStringLiteral("sync_status_indicator"));
    setFixedSize(sizeHint());
    setToolTip(tooltipFor(status));
    setAccessibleName(tooltipFor(status));
    if (status == SyncStatus::error) {
        setCursor(Qt::PointingHandCursor);
    }
    if (status == SyncStatus::syncing && spin) {
        connect(spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
}

QString SyncStatusIndicator::tooltipFor(SyncStatus status)
{
    switch (status) {
    case SyncStatus::idle:
        return QStringLiteral("Cloud synced");
    case SyncStatus::syncing:
        return QStringLiteral("Syncing...");
    case SyncStatus::success:
        return QStringLiteral("Sync complete");
    case SyncStatus::error:
        return QStringLiteral("Sync failed - tap to retry");
    case SyncStatus::offline:
        return QStringLiteral("Offline - will sync when connected");
    }
    return {};
}

QColor SyncStatusIndicator::colorFor(SyncStatus status)
{
    switch (status) {
    case SyncStatus::idle:
    case SyncStatus::success:
        return AppColors::live;
    case SyncStatus::syncing:
        return AppColors::gold;
    case SyncStatus::error:
        return AppColors::error;
    case SyncStatus::offline:
        return AppColors::warning;
    }
    return AppColors::textSecondary;
}

char32_t SyncStatusIndicator::glyphFor(SyncStatus status)
{
    switch (status) {
    case SyncStatus::idle:
    case SyncStatus::success:
        return AppIcons::cloudCheck;
    case SyncStatus::syncing:
        return AppIcons::cloudSyncing;
    case SyncStatus::error:
        return AppIcons::cloudError;
    case SyncStatus::offline:
        return AppIcons::cloudOffline;
    }
    return AppIcons::cloudCheck;
}

void SyncStatusIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_status == SyncStatus::syncing && m_spin) {
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_spin->currentValue().toReal() * 360.0);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    painter.setPen(colorFor(m_status));
    painter.setFont(AppFonts::iconFont(20));
    painter.drawText(rect(), Qt::AlignCenter, AppFonts::iconText(glyphFor(m_status)));
}

void SyncStatusIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_status == SyncStatus::error && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint())) {
        Q_EMIT retryRequested();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
