/*
 * Draws the viewers as a row of overlapping circles. The constructor, the size, the texts and the
 * painting all start from the same name list, and the last three take their counts from
 * ViewerBubbles::forViewers(), so they agree on how many circles there are.
 */
#include "screens/home/ViewerAvatarStack.h"

#include <QPainter>

#include "screens/home/ViewerBubbles.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AvatarPalette.h"
#include "ui/widgets/PlainLabel.h"

namespace {
constexpr int kBubble = 24;
constexpr int kOverlap = 8; // each bubble moves left by this much per position
// The distance between two left edges: 24 - 8 = 16 px.
constexpr int kStep = kBubble - kOverlap;

void drawBubble(
    QPainter& painter, int x, const QColor& fill, const QColor& ink, const QString& text, int pixelSize)
{
    // Inset by 1 px because the 2 px outline is centred on the edge; it then fills the 24 px box
    // exactly. The outline in the card's surface colour separates a circle from the one beneath
    // it.
    const QRectF circle(x + 1, 1, kBubble - 2, kBubble - 2);
    painter.setPen(QPen(QColor(AppColors::surface), 2));
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    painter.setPen(ink);
    painter.setFont(AppFonts::sansFont(pixelSize, 700));
    painter.drawText(circle, Qt::AlignCenter, text);
}
} // namespace

ViewerAvatarStack::ViewerAvatarStack(const QStringList& viewerNames, QWidget* parent)
    : QWidget(parent)
    , m_names(viewerNames)
{
    setFixedSize(sizeHint());
    // The tooltip lists every name, including those counted only in "+n".
    setToolTip(plainToolTip(viewerNames.join(QStringLiteral(", "))));
}

QStringList ViewerAvatarStack::shownTexts() const
{
    const ViewerBubbles plan = ViewerBubbles::forViewers(static_cast<int>(m_names.size()));
    QStringList texts;
    for (int i = 0; i < plan.bubbles; ++i) {
        texts << AvatarPalette::bubbleLetter(m_names.at(i));
    }
    if (plan.overflow > 0) {
        texts << QStringLiteral("+%1").arg(plan.overflow);
    }
    return texts;
}

QSize ViewerAvatarStack::sizeHint() const
{
    const ViewerBubbles plan = ViewerBubbles::forViewers(static_cast<int>(m_names.size()));
    const int circles = plan.bubbles + (plan.overflow > 0 ? 1 : 0);
    // The last circle counts in full, the others by their visible step: 5 viewers make 3 bubbles
    // and "+2", so 16 * 3 + 24 = 72 px. No viewers needs its own case, as the formula would give
    // 8.
    return {circles == 0 ? 0 : kStep * (circles - 1) + kBubble, kBubble};
}

void ViewerAvatarStack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewerBubbles plan = ViewerBubbles::forViewers(static_cast<int>(m_names.size()));
    // Painting from left to right lets each circle cover the right edge of the one before.
    for (int j = 0; j < plan.bubbles; ++j) {
        const QColor colour = AvatarPalette::avatarColor(m_names.at(j));
        drawBubble(painter, j * kStep, AppColors::withAlpha(colour, 0.2), colour,
            AvatarPalette::bubbleLetter(m_names.at(j)), 10);
    }
    if (plan.overflow > 0) {
        // The "+n" circle takes the next place after the bubbles, x = 3 * 16 = 48.
        drawBubble(painter, plan.bubbles * kStep, AppColors::card, AppColors::textSecondary,
            QStringLiteral("+%1").arg(plan.overflow), 9);
    }
}
