/*
 * Paints a chip of overlapping viewer initials followed by the word LIVE, and emits tapped on a
 * left click or on Return, Enter or Space. The names in m_names are the only state: setViewerNames
 * replaces them, resizes the chip to sizeHint and repaints. sizeHint and paintEvent measure with
 * the same drawnStackWidth, gaps and font, so a change to one has to be made in the other.
 */
#include "ui/collaboration/LiveBadge.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/collaboration/LiveViewerStack.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AvatarPalette.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/PlainLabel.h"

namespace {
constexpr int kPadding = 8;
constexpr int kGap = 6;

// The "+n" circle reaches past the stack's 48 pixels; the word starts after it, not under it.
int drawnStackWidth(int viewers)
{
    // With 5 viewers the fourth circle starts at 3 * 14 = 42 and ends at 62, while width(5) gives
    // 48. With 2 viewers nothing overflows and width(2) = 34 is exact.
    return LiveViewerStack::overflow(viewers) > 0
        ? LiveViewerStack::kStep * LiveViewerStack::kMaxAvatars + LiveViewerStack::kAvatarSize
        : LiveViewerStack::width(viewers);
}
} // namespace

LiveBadge::LiveBadge(const QStringList& viewerNames, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("live_badge"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Live session"));
    setViewerNames(viewerNames);
    // The live-session sheet opens from here alone, so the keyboard reaches it too.
    setFocusPolicy(Qt::StrongFocus);
    new KeyboardFocusRing(
        this, AppColors::withAlpha(AppColors::live, 0.15), AppColors::withAlpha(AppColors::live, 0.4), 14);
}

void LiveBadge::setViewerNames(const QStringList& viewerNames)
{
    m_names = viewerNames;
    setToolTip(plainToolTip(viewerNames.join(QStringLiteral(", "))));
    setFixedSize(sizeHint());
    // Needed even when the size stays the same: going from 5 to 6 viewers turns "+2" into "+3"
    // without changing the width.
    update();
}

int LiveBadge::stackWidth() const
{
    // Gives 48 once there is a "+n" circle, not the 62 pixels that are painted; the layout of the
    // chip uses drawnStackWidth instead.
    return LiveViewerStack::width(static_cast<int>(m_names.size()));
}

QStringList LiveBadge::shownTexts() const
{
    QStringList texts;
    for (int i = 0; i < std::min<int>(LiveViewerStack::kMaxAvatars, static_cast<int>(m_names.size())); ++i) {
        texts << AvatarPalette::initialLetter(m_names.at(i));
    }
    if (const int more = LiveViewerStack::overflow(static_cast<int>(m_names.size()))) {
        texts << QStringLiteral("+%1").arg(more);
    }
    return texts;
}

QSize LiveBadge::sizeHint() const
{
    QFont word = AppFonts::sansFont(10, 700);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // For 7 viewers this is 8 + 62 + 6 + the word + 8, so 84 pixels plus the word.
    return {kPadding + drawnStackWidth(static_cast<int>(m_names.size())) + kGap
            + QFontMetrics(word).horizontalAdvance(QStringLiteral("LIVE")) + kPadding,
        28};
}

void LiveBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side, so that the one-pixel border lies within the widget and
    // is not cut at its edges.
    const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppColors::withAlpha(AppColors::live, 0.4), 1));
    painter.setBrush(AppColors::withAlpha(AppColors::live, 0.15));
    painter.drawRoundedRect(chip, 14, 14);

    const int top = (height() - LiveViewerStack::kAvatarSize) / 2;
    const QStringList texts = shownTexts();
    for (int i = 0; i < texts.size(); ++i) {
        // shownTexts puts at most three initials first, so an entry at index 3 can only be the
        // "+n" text.
        const bool more = i == LiveViewerStack::kMaxAvatars;
        const QRectF circle(kPadding + i * LiveViewerStack::kStep, top, LiveViewerStack::kAvatarSize,
            LiveViewerStack::kAvatarSize);
        // Neighbours overlap by 20 - 14 = 6 pixels; the outline in the background colour separates
        // them. The ellipse is inset by 1, half the pen width, to keep the outline inside the 20
        // pixels.
        painter.setPen(QPen(QColor(AppColors::background), 2));
        painter.setBrush(more ? QColor(0x61, 0x61, 0x61) : LiveViewerStack::positionColor(i));
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        painter.setPen(QColor(0xFF, 0xFF, 0xFF));
        painter.setFont(AppFonts::sansFont(more ? 8 : 9, 700));
        painter.drawText(circle, Qt::AlignCenter, texts.at(i));
    }
    QFont word = AppFonts::sansFont(10, 700);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    painter.setFont(word);
    painter.setPen(AppColors::live);
    // The rectangle runs past the right edge, which does no harm as the text is aligned left; only
    // its start matters.
    painter.drawText(
        QRectF(kPadding + drawnStackWidth(static_cast<int>(m_names.size())) + kGap, 0, width(), height()),
        Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("LIVE"));
}

void LiveBadge::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        event->accept();
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LiveBadge::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the chip does not count, so a press can be cancelled by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
