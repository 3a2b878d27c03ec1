/*
 * Reduces the sync facts to one state and derives the tooltip, colour, glyph, focus and cursor
 * from it. setFacts() is the single way in after construction: it stores the state and schedules a
 * repaint, and paintEvent() later draws from that stored state alone. Key and mouse input count
 * only in the failed state, where they emit retryRequested(). The icon does not change by itself
 * on a retry; it waits for the next setFacts().
 */
#include "screens/home/SyncStatusIndicator.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <utility>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/KeyboardFocusRing.h"

// The animation is not owned here. paintEvent() reads it through a plain pointer, so it must
// outlive the indicator; null is allowed and leaves the syncing glyph still.
SyncStatusIndicator::SyncStatusIndicator(
    const SyncIndicatorController::Facts& facts, QVariantAnimation* spin, QWidget* parent)
    : QWidget(parent)
    , m_shown(SyncIndicatorController::shownFor(facts))
    , m_spin(spin)
{
    setObjectName(QStringLiteral("sync_status_indicator"));
    setFixedSize(sizeHint());
    if (spin) {
        connect(spin, &QVariantAnimation::valueChanged, this, [this] {
            // The animation may tick in other states too; the check avoids repaints that would
            // draw the same picture.
            if (m_shown == Shown::syncing) {
                update();
            }
        });
    }
    setFacts(facts);
}

void SyncStatusIndicator::setFacts(const SyncIndicatorController::Facts& facts)
{
    m_shown = SyncIndicatorController::shownFor(facts);
    setToolTip(tooltipFor(m_shown, facts.pendingCount));
    // Reads back the tooltip just set, so a screen reader gets the same words; the order of these
    // two calls matters.
    setAccessibleName(toolTip());
    const bool failed = m_shown == Shown::failed;
    // A retry is asked for from here, so the keyboard reaches it too.
    setFocusPolicy(failed ? Qt::StrongFocus : Qt::NoFocus);
    if (failed) {
        setCursor(Qt::PointingHandCursor);
        // The exchange returns the old flag while setting it, so the ring is made at the first
        // failure and a later failure adds no second one.
        if (!std::exchange(m_ringMade, true)) {
            new KeyboardFocusRing(this, Qt::transparent, Qt::transparent, 18);
        }
    } else {
        unsetCursor();
    }
    update();
}

QString SyncStatusIndicator::tooltipFor(Shown shown, int pendingCount)
{
    switch (shown) {
    case Shown::synced:
        return QStringLiteral("Cloud synced");
    case Shown::complete:
        return QStringLiteral("Sync complete");
    case Shown::syncing:
        return QStringLiteral("Syncing...");
    case Shown::failed:
        return QStringLiteral("Sync failed - tap to retry");
    case Shown::offline:
        return QStringLiteral("Offline - will sync when connected");
    case Shown::waiting:
        // The two arguments fill the number and the plural ending: 1 gives "1 change waiting to
        // sync", 3 gives "3 changes waiting to sync".
        return QStringLiteral("%1 change%2 waiting to sync")
            .arg(pendingCount)
            .arg(pendingCount == 1 ? QString() : QStringLiteral("s"));
    case Shown::neverSynced:
        return QStringLiteral("Not synced yet");
    }
    return {};
}

QColor SyncStatusIndicator::colorFor(Shown shown)
{
    switch (shown) {
    case Shown::synced:
    case Shown::complete:
        return AppColors::live;
    case Shown::syncing:
        return AppColors::gold;
    case Shown::failed:
        return AppColors::error;
    case Shown::offline:
        return AppColors::warning;
    case Shown::waiting:
    case Shown::neverSynced:
        return AppColors::textSecondary;
    }
    return AppColors::textSecondary;
}

char32_t SyncStatusIndicator::glyphFor(Shown shown)
{
    switch (shown) {
    case Shown::synced:
    case Shown::complete:
        return AppIcons::cloudCheck;
    case Shown::syncing:
        return AppIcons::cloudSyncing;
    case Shown::failed:
        return AppIcons::cloudError;
    case Shown::offline:
        return AppIcons::cloudOffline;
    case Shown::waiting:
        return AppIcons::cloudUpload;
    case Shown::neverSynced:
        return AppIcons::cloud;
    }
    return AppIcons::cloud;
}

void SyncStatusIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_shown == Shown::syncing && m_spin) {
        // Rotation turns about the painter's origin, so the origin moves to the centre, (18, 18)
        // for the 36 px square, and back afterwards. An animation value of 0.25 turns the glyph by
        // 90 degrees.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_spin->currentValue().toReal() * 360.0);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    painter.setPen(colorFor(m_shown));
    painter.setFont(AppFonts::iconFont(20));
    painter.drawText(rect(), Qt::AlignCenter, AppFonts::iconText(glyphFor(m_shown)));
}

void SyncStatusIndicator::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The state is checked again because the widget can still hold the keyboard focus after it has
    // left the failed state.
    if (m_shown == Shown::failed && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        Q_EMIT retryRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SyncStatusIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the icon does not count, so a press can be taken back by dragging away.
    if (m_shown == Shown::failed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint())) {
        Q_EMIT retryRequested();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
