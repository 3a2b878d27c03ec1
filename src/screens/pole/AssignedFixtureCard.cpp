#include "screens/pole/AssignedFixtureCard.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/KeyboardFocus.h"

namespace {

constexpr int padLeft = 14;
constexpr int padRight = 6;
constexpr int padV = 10;
constexpr int iconSide = 20;
constexpr int gap = 12;
constexpr int removeWidth = 52;
constexpr int removeHeight = 36;
constexpr qreal radius = 12;

const QFont& nameFont()
{
    static const QFont font = AppTextStyles::bodySecondary().withSize(15).withWeight(500).font();
    return font;
}

const QFont& typeFont()
{
    static const QFont font = AppTextStyles::bodySecondary().withSize(13).font();
    return font;
}

} // namespace

AssignedFixtureCard::AssignedFixtureCard(const Fixture& fixture, QWidget* parent)
    : QWidget(parent)
    , m_id(fixture.id)
    , m_name(fixture.roomName)
    , m_type(Fixture::fixtureTypeLabel(fixture.fixtureType))
{
    setObjectName(QStringLiteral("assigned_fixture_") + fixture.id);
    setAccessibleName(m_name);
    setProperty("shownTexts", QStringList {m_name, m_type});
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize AssignedFixtureCard::sizeHint() const
{
    const int texts = QFontMetrics(nameFont()).height() + 2 + QFontMetrics(typeFont()).height();
    return {padLeft + iconSide + gap + 120 + gap + removeWidth + padRight, std::max(texts, removeHeight) + 2 * padV};
}

QSize AssignedFixtureCard::minimumSizeHint() const
{
    return {padLeft + iconSide + gap + gap + removeWidth + padRight, sizeHint().height()};
}

QRect AssignedFixtureCard::removeRect() const
{
    return {width() - padRight - removeWidth, (height() - removeHeight) / 2, removeWidth, removeHeight};
}

AssignedFixtureCard::Part AssignedFixtureCard::partAt(const QPoint& at) const
{
    if (removeRect().contains(at)) {
        return Part::remove;
    }
    return rect().contains(at) ? Part::card : Part::none;
}

void AssignedFixtureCard::activate(Part part)
{
    // The signal may end with this card taken off the form: emit last.
    if (part == Part::remove) {
        Q_EMIT removed(m_id);
    } else if (part == Part::card) {
        Q_EMIT opened(m_id);
    }
}

void AssignedFixtureCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(QPen(QColor(AppColors::border), 0.5));
    p.setBrush(QColor(AppColors::card));
    p.drawRoundedRect(box, radius, radius);
    const QRect remove = removeRect();
    const Part lit = m_pressed != Part::none ? m_pressed : m_hovered;
    if (lit != Part::none) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, m_pressed != Part::none ? 22 : 12));
        if (lit == Part::remove) {
            p.drawRoundedRect(QRectF(remove), 8, 8);
        } else {
            p.drawRoundedRect(box, radius, radius);
        }
    }

    const int textLeft = padLeft + iconSide + gap;
    const int textWidth = std::max(0, remove.left() - gap - textLeft);
    p.setFont(AppFonts::iconFont(iconSide));
    p.setPen(QColor(AppColors::gold));
    p.drawText(QRect(padLeft, 0, iconSide, height()), Qt::AlignCenter, AppFonts::iconText(AppIcons::lamp));

    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics typeMetrics(typeFont());
    const int textsHeight = nameMetrics.height() + 2 + typeMetrics.height();
    const int top = (height() - textsHeight) / 2;
    p.setFont(nameFont());
    p.setPen(QColor(AppColors::textPrimary));
    p.drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        nameMetrics.elidedText(m_name, Qt::ElideRight, textWidth));
    p.setFont(typeFont());
    p.setPen(QColor(AppColors::textSecondary));
    p.drawText(QRect(textLeft, top + nameMetrics.height() + 2, textWidth, typeMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, typeMetrics.elidedText(m_type, Qt::ElideRight, textWidth));

    p.setFont(AppFonts::iconFont(18));
    p.setPen(QColor(AppColors::error));
    p.drawText(remove, Qt::AlignCenter, AppFonts::iconText(AppIcons::close));

    if (hasFocus() && m_keyboardFocus) {
        p.setPen(QPen(QColor(AppColors::gold), 2));
        p.setBrush(Qt::NoBrush);
        if (m_focusPart == Part::remove) {
            p.drawRoundedRect(QRectF(remove).adjusted(2, 2, -2, -2), 7, 7);
        } else {
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), radius - 4, radius - 4);
        }
    }
}

bool AssignedFixtureCard::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (removeRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), QStringLiteral("Unassign"), this, removeRect());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void AssignedFixtureCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = partAt(event->position().toPoint());
    update();
    event->accept();
}

void AssignedFixtureCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed == Part::none) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Part pressed = m_pressed;
    m_pressed = Part::none;
    update();
    event->accept();
    // A press on the button and a release on the card (or the other way round) is no tap.
    if (partAt(event->position().toPoint()) == pressed) {
        activate(pressed);
    }
}

void AssignedFixtureCard::mouseMoveEvent(QMouseEvent* event)
{
    const Part over = partAt(event->position().toPoint());
    if (over != m_hovered) {
        m_hovered = over;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void AssignedFixtureCard::leaveEvent(QEvent* event)
{
    m_hovered = Part::none;
    m_pressed = Part::none;
    update();
    QWidget::leaveEvent(event);
}

void AssignedFixtureCard::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        event->accept();
        activate(m_focusPart);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AssignedFixtureCard::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = isKeyboardFocusReason(event->reason());
    // Shift+Tab comes in from below, to the button first.
    m_focusPart = event->reason() == Qt::BacktabFocusReason ? Part::remove : Part::card;
    setAccessibleName(m_focusPart == Part::remove ? QStringLiteral("Unassign ") + m_name : m_name);
    update();
    QWidget::focusInEvent(event);
}

void AssignedFixtureCard::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

bool AssignedFixtureCard::focusNextPrevChild(bool next)
{
    // The card and its button are two Tab stops in one widget.
    const Part target = next ? Part::remove : Part::card;
    if (hasFocus() && m_focusPart != target) {
        m_focusPart = target;
        m_keyboardFocus = true;
        setAccessibleName(m_focusPart == Part::remove ? QStringLiteral("Unassign ") + m_name : m_name);
        update();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}
