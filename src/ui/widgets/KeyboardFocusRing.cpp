/*
 * Picks a ring colour by contrast and draws the ring as a child widget lying over the button. The
 * ring filters the button's events to learn of focus and size changes: a keyboard focus shows it,
 * while another focus or its loss hides it. setColors() runs the same choice again when the
 * button's colours change.
 */
#include "ui/widgets/KeyboardFocusRing.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/theme/AppColors.h"
#include "ui/widgets/KeyboardFocus.h"

namespace {

// Relative luminance as WCAG defines it: channels are made linear before weighting, giving 0 for
// black and 1 for white.
double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a translucent fill looks like on the page.
QColor onPage(const QColor& fill)
{
    const QColor page(AppColors::background);
    const double a = fill.alphaF();
    return QColor::fromRgbF(static_cast<float>(fill.redF() * a + page.redF() * (1 - a)),
        static_cast<float>(fill.greenF() * a + page.greenF() * (1 - a)),
        static_cast<float>(fill.blueF() * a + page.blueF() * (1 - a)));
}

} // namespace

QColor focusRingColor(const QColor& fill, const QColor& border)
{
    const QColor shown = onPage(fill);
    // A fully transparent border shows nothing, so the fill stands in for it.
    const QColor edge = border.alpha() > 0 ? onPage(border) : shown;
    QColor best;
    double bestContrast = 0;
    // The order is the preference: the first candidate to reach 3 against both fill and edge wins,
    // even if a later one contrasts more. If none does, the strongest is returned.
    for (QRgb candidate : {AppColors::gold, AppColors::textPrimary, AppColors::background}) {
        const QColor ring(candidate);
        const double against = std::min(contrast(ring, shown), contrast(ring, edge));
        if (against >= 3.0) {
            return ring;
        }
        if (against > bestContrast) {
            bestContrast = against;
            best = ring;
        }
    }
    return best;
}

KeyboardFocusRing::KeyboardFocusRing(QWidget* button, const QColor& fill, const QColor& border, qreal radius)
    : QWidget(button)
    , m_button(button)
    , m_color(focusRingColor(fill, border))
    , m_radius(radius)
{
    setObjectName(QStringLiteral("keyboard_focus_ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(button->rect());
    hide();
    button->installEventFilter(this);
}

void KeyboardFocusRing::setColors(const QColor& fill, const QColor& border)
{
    const QColor color = focusRingColor(fill, border);
    if (color == m_color)
        return;
    m_color = color;
    update();
}

bool KeyboardFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setVisible(isKeyboardFocusReason(static_cast<QFocusEvent*>(event)->reason()));
            // Children added to the button after the ring would otherwise cover it.
            raise();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            // No layout manages the ring, so it follows the button's size here.
            setGeometry(m_button->rect());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardFocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, 2));
    painter.setBrush(Qt::NoBrush);
    // Inset by 4 with a pen 2 wide, the line covers 3 to 5 pixels from the edge. The corner
    // shrinks with the inset, 16 becoming 12, but not below 2.
    painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), std::max<qreal>(2, m_radius - 4),
        std::max<qreal>(2, m_radius - 4));
}
