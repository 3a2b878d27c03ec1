/*
 * Draws a two-state tile whose look depends on one number, m_progress, from 0 (off) to 1 (on). The
 * owner calls setState(), which swaps icon and text at once, then either paints the final look or
 * starts the animation. The animation feeds each of its values to paintLook(), which alone writes
 * m_progress and the colours.
 */
#include "ui/editor/EditorToggleTile.h"

#include <QHBoxLayout>
#include <QVariantAnimation>

#include "ui/router/TransitionCurves.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"

EditorToggleTile::EditorToggleTile(
    const QString& title, char32_t onIcon, char32_t offIcon, QRgb color, QWidget* parent)
    : TintedBox(QColor(AppColors::surface), QColor(AppColors::border), 12, parent)
    , m_onIcon(onIcon)
    , m_offIcon(offIcon)
    , m_color(color)
    , m_animation(new QVariantAnimation(this))
{
    setTappable(true);
    setAccessibleName(title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    m_icon = new PhosphorIcon(offIcon, 20, AppColors::textSecondary, this);
    m_label = new PlainLabel(title, AppTextStyles::bodySecondary().withSize(14).withWeight(500), this);
    // Two tiles share a row: on a phone-wide window the title is cut rather than the form made wider.
    m_label->setMaxLines(1);
    layout->addWidget(m_icon);
    layout->addWidget(m_label, 1);
    m_animation->setDuration(150);
    m_animation->setEasingCurve(TransitionCurves::easeOutCubic());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& v) { paintLook(v.toReal()); });
    // m_shown is still false here, so this first call gets past the no-change check and paints the
    // off look. It needs the icon, label and animation made above.
    setState(false, title);
}

void EditorToggleTile::setState(bool on, const QString& text)
{
    if (m_shown && on == m_on && text == m_label->text()) {
        return;
    }
    const bool eases = m_shown && on != m_on && isVisible();
    m_shown = true;
    m_on = on;
    m_label->setText(text);
    // The icon says the new state at once; fill, edge and colours follow.
    m_icon->setCodePoint(on ? m_onIcon : m_offIcon);
    // Stopped before either path: an ease still running would paint over the final look set below.
    m_animation->stop();
    if (!eases) {
        // Nothing to watch: a form filled before it is shown opens in its final look.
        paintLook(on ? 1.0 : 0.0);
        return;
    }
    // Starts from the look now on screen: switched off when 0.4 of the way on, the tile goes from
    // 0.4 to 0 without a jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(on ? 1.0 : 0.0);
    m_animation->start();
}

void EditorToggleTile::paintLook(qreal t)
{
    m_progress = t;
    setColors(AppColors::mix(QColor(AppColors::surface), AppColors::withAlpha(m_color, 0.10), t),
        AppColors::mix(QColor(AppColors::border), QColor(m_color), t));
    // The edge grows with the tint, from 0.5 when off to 1.5 when on.
    setBorderWidth(0.5 + t);
    const QColor foreground = AppColors::mix(QColor(AppColors::textSecondary), QColor(m_color), t);
    m_icon->setColor(foreground.rgba());
    AppTextStyles::bodySecondary().withSize(14).withWeight(500).withColor(foreground.rgba()).applyTo(m_label);
}

QString EditorToggleTile::text() const
{
    return m_label->text();
}
