/*
 * Shows a fixture's icon on a dark rounded tile and animates the change when a new fixture would
 * be drawn differently. setFixture compares the new drawing with the current one and starts up to
 * two independent animations: one moves the glow effect's colour, the other moves m_fade, which
 * paintEvent reads to blend m_previous into m_current. m_previous holds a drawing just while a
 * cross-fade runs, so it doubles as the "is fading" flag.
 */
#include "ui/fixturetypes/FixtureIconTile.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

#include "model/Fixture.h"
#include "ui/fixturetypes/TileGlowEffect.h"
#include "ui/router/TransitionCurves.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppTextStyles.h"

namespace {

constexpr qreal kRadius = 8;
constexpr int kGlowMs = 200;
constexpr int kFadeMs = 250;

QColor glowOf(const QColor& tint)
{
    return AppColors::withAlpha(tint, 0.2);
}

FixtureTypeIconPainter drawingOf(const Fixture& fixture)
{
    return {fixture.fixtureType, fixture.lampsPerFixture,
        FixtureTypeIconPainter::tintFor(fixture.colorTemperature)};
}

} // namespace

// Members initialise in the order they are declared: m_current has to precede the glow colours,
// which read its tint, and those precede the effect that takes m_glowTo.
FixtureIconTile::FixtureIconTile(const Fixture& fixture, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_current(drawingOf(fixture))
    , m_glowFrom(glowOf(m_current.tint()))
    , m_glowTo(m_glowFrom)
    // Blur 20 and spread 2 around the tile: the blur takes both.
    , m_glow(new TileGlowEffect(size, kRadius, m_glowTo, this))
{
    // A fractional size rounds up, so 56.5 gives a 57 px widget while painting still uses 56.5 and
    // nothing is cut off.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setGraphicsEffect(m_glow);
}

QString FixtureIconTile::badgeText() const
{
    if (m_current.lampCount() <= 1) {
        return {};
    }
    return QStringLiteral("×%1").arg(m_current.lampCount());
}

bool FixtureIconTile::isCrossFading() const
{
    return m_previous.has_value();
}

QColor FixtureIconTile::glowColor() const
{
    return m_glow->color();
}

void FixtureIconTile::setFixture(const Fixture& fixture)
{
    FixtureTypeIconPainter next = drawingOf(fixture);
    if (!next.shouldRepaint(m_current)) {
        return;
    }
    if (next.tint() != m_current.tint()) {
        // Starting from the colour on show, not the last target, keeps the glow from jumping when
        // a change arrives halfway through an earlier one.
        m_glowFrom = m_glow->color();
        m_glowTo = glowOf(next.tint());
        if (m_glowAnimation) {
            m_glowAnimation->stop();
            m_glowAnimation->deleteLater();
        }
        m_glowAnimation = new QVariantAnimation(this);
        m_glowAnimation->setStartValue(0.0);
        m_glowAnimation->setEndValue(1.0);
        m_glowAnimation->setDuration(kGlowMs);
        m_glowAnimation->setEasingCurve(TransitionCurves::easeOutCubic());
        connect(m_glowAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_glow->setColor(AppColors::mix(m_glowFrom, m_glowTo, v.toReal()));
        });
        m_glowAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // A change during a cross-fade starts a new one from what is mostly showing now.
    m_previous = m_fade >= 0.5 || !m_previous ? m_current : *m_previous;
    m_current = next;
    m_fade = 0.0;
    // Stopping before the end emits no finished signal, so the old handler does not clear the
    // m_previous stored above. With the linear 250 ms fade, a change at 100 ms (0.4) keeps the
    // older drawing there, and one at 150 ms (0.6) takes the newer.
    if (m_fadeAnimation) {
        m_fadeAnimation->stop();
        m_fadeAnimation->deleteLater();
    }
    m_fadeAnimation = new QVariantAnimation(this);
    m_fadeAnimation->setStartValue(0.0);
    m_fadeAnimation->setEndValue(1.0);
    m_fadeAnimation->setDuration(kFadeMs);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_fade = v.toReal();
        update();
    });
    connect(m_fadeAnimation, &QVariantAnimation::finished, this, [this] {
        m_previous.reset();
        m_fade = 1.0;
        update();
    });
    m_fadeAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    update();
}

void FixtureIconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, m_size, m_size);
    QPainterPath clip;
    clip.addRoundedRect(square, kRadius, kRadius);
    painter.fillPath(clip, QColor(0xFF1A1A1A));
    painter.setClipPath(clip);

    if (m_previous) {
        // The two opacities add up to 1: the old drawing gets (1 - fade) squared and the new one
        // the rest, so 0.25 and 0.75 at half time.
        const qreal out = QEasingCurve(QEasingCurve::InQuad).valueForProgress(1.0 - m_fade);
        painter.setOpacity(out);
        m_previous->paint(painter, square);
        painter.setOpacity(QEasingCurve(QEasingCurve::OutQuad).valueForProgress(m_fade));
    }
    m_current.paint(painter, square);
    // The badge is drawn at full strength and does not fade; its text switches to the new count at
    // once.
    painter.setOpacity(1.0);
    paintBadge(painter);
}

void FixtureIconTile::paintBadge(QPainter& painter) const
{
    const QString text = badgeText();
    if (text.isEmpty()) {
        return;
    }
    const TextStyle style = AppTextStyles::badgeOnAccent().withSize(0.11 * m_size);
    QFont font = style.font();
    const QFontMetricsF metrics(font);
    const QSizeF content(metrics.horizontalAdvance(text), metrics.height());
    // The text gets 5 px at each side and 2 px above and below, 4 px from the tile's top and right
    // edges. On a 100 px tile, text 20 px wide gives a badge from 66 to 96.
    const QRectF badge(m_size - 4 - content.width() - 10, 4, content.width() + 10, content.height() + 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(AppColors::gold));
    painter.drawRoundedRect(badge, 4, 4);
    painter.setFont(font);
    painter.setPen(QColor(style.color));
    painter.drawText(badge.adjusted(5, 2, -5, -2), Qt::AlignCenter, text);
}
