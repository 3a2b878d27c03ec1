#include "ui/editor/SelectableChip.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/router/TransitionCurves.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/KeyboardFocus.h"

namespace {

constexpr int paddingX = 14;
constexpr int paddingY = 10;
constexpr int glyphSize = 16;
constexpr int iconGap = 8;
constexpr qreal radius = 8;

} // namespace

SelectableChip::SelectableChip(const QString& label, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_selected(selected)
    , m_progress(selected ? 1.0 : 0.0)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("selectable_chip"));
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(150);
    m_animation->setEasingCurve(TransitionCurves::easeOutCubic());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
}

void SelectableChip::setSelected(bool selected)
{
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    // The chosen label is bolder, so the chip takes its new width at once instead of growing per frame.
    updateGeometry();
    m_animation->stop();
    if (!isVisible()) {
        // Nothing to watch: a form filled before it is shown opens in its final look.
        m_progress = selected ? 1.0 : 0.0;
        update();
        return;
    }
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
}

void SelectableChip::setLook(Look look)
{
    m_look = look;
    update();
}

QFont SelectableChip::labelFont() const
{
    return AppFonts::sansFont(14, m_selected ? 600 : 400);
}

QSize SelectableChip::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int height = std::max(glyphSize, metrics.height());
    return {paddingX + glyphSize + iconGap + metrics.horizontalAdvance(text()) + paddingX,
        paddingY + height + paddingY};
}

QSize SelectableChip::minimumSizeHint() const
{
    return sizeHint();
}

void SelectableChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_progress;

    const bool filled = m_look == Look::filled;
    const qreal borderWidth = filled ? 1.0 : 1.0 + 0.5 * t;
    const QColor chosenFill = filled ? QColor(AppColors::gold) : AppColors::withAlpha(AppColors::gold, 0.12);
    const QColor fill = AppColors::mix(QColor(AppColors::surface), chosenFill, t);
    const QColor border = AppColors::mix(QColor(AppColors::border), QColor(AppColors::gold), t);
    const QRectF box
        = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    p.setPen(QPen(border, borderWidth));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 18));
        p.drawRoundedRect(box, radius, radius);
    }

    const bool enabled = isEnabled();
    // On solid gold the label and icon are dark; off it the filled look's label is light.
    const QColor unchosenText = filled ? QColor(AppColors::textPrimary) : QColor(AppColors::textSecondary);
    const QColor chosenText = filled ? QColor(AppColors::background) : QColor(AppColors::gold);
    const QColor foreground
        = enabled ? AppColors::mix(unchosenText, chosenText, t) : QColor(AppColors::textHint);
    const QRectF iconBox(paddingX, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
    p.setFont(AppFonts::iconFont(glyphSize));
    // The two icons cross-fade; a disabled chip shows both in the dimmed colour.
    const QColor unchosenIcon = enabled ? QColor(AppColors::textSecondary) : QColor(AppColors::textHint);
    const QColor chosenIcon = enabled ? chosenText : QColor(AppColors::textHint);
    if (t < 1.0) {
        p.setOpacity(1.0 - t);
        p.setPen(unchosenIcon);
        p.drawText(iconBox, Qt::AlignCenter, AppFonts::iconText(AppIcons::circle));
    }
    if (t > 0.0) {
        p.setOpacity(t);
        p.setPen(chosenIcon);
        p.drawText(iconBox, Qt::AlignCenter, AppFonts::iconText(AppIcons::checkCircle));
    }
    p.setOpacity(1.0);

    // The weight follows the target at once; only the colour eases.
    p.setFont(labelFont());
    p.setPen(foreground);
    const QRectF textBox(
        paddingX + glyphSize + iconGap, 0, width() - paddingX * 2 - glyphSize - iconGap, height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());

    if (m_keyboardFocus && hasFocus()) {
        // Inside the edge and white: a gold ring would read as the border of a chosen chip.
        // On solid gold a white ring would hardly show: there it is dark.
        const QColor ring(filled && m_selected ? AppColors::background : AppColors::textPrimary);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), radius - 3, radius - 3);
    }
}

void SelectableChip::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    update();
    QAbstractButton::focusInEvent(event);
}

void SelectableChip::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

void SelectableChip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QAbstractButton::changeEvent(event);
}
