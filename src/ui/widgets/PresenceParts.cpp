/*
 * Builds small widgets that show who is present: a painted letter circle with a dot, a pill with a
 * number, and a scroll area for a list of rows. The avatar paints itself from values fixed at
 * construction, while the other two are put together from ready widgets. The scroll area works
 * with an event filter on its parent, which turns key presses there into scroll bar actions, so
 * the area never needs the focus.
 */
#include "ui/widgets/PresenceParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

// Scrolls the list with the keys that its dialog's buttons leave unused, so that the list, which
// holds nothing to act on, needs no tab stop of its own ahead of those buttons.
class ScrollKeys : public QObject
{
public:
    // The scroll area owns the filter, so both go together. The bar is fetched once, so the area
    // has to keep the vertical bar it has now.
    explicit ScrollKeys(QScrollArea* scroll)
        : QObject(scroll)
        , m_bar(scroll->verticalScrollBar())
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        static constexpr struct
        {
            int key;
            QAbstractSlider::SliderAction action;
        } keys[] = {
            {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},
            {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd},
            {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub},
            {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
            {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
            {Qt::Key_End, QAbstractSlider::SliderToMaximum},
        };
        if (event->type() == QEvent::KeyPress) {
            const auto* press = static_cast<QKeyEvent*>(event);
            for (const auto& entry : keys) {
                // A key with a modifier, such as Shift+Home, does not match and is passed on.
                if (press->key() == entry.key && press->modifiers() == Qt::NoModifier) {
                    m_bar->triggerAction(entry.action);
                    // Returning true ends the key's handling, so the watched widget does not act
                    // on it as well.
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollBar* m_bar;
};

} // namespace

OnlineAvatar::OnlineAvatar(const QString& letter, const QColor& colour, Metrics metrics, QWidget* parent)
    : QWidget(parent)
    , m_letter(letter)
    , m_colour(colour)
    , m_metrics(metrics)
{
    // Two spare pixels keep the dot's ring inside the widget.
    setFixedSize(metrics.diameter + 2, metrics.diameter + 2);
}

void OnlineAvatar::paintEvent(QPaintEvent*)
{
    // The circle starts at the top left, which leaves the two spare pixels at the right and
    // bottom, where the dot's ring reaches past it.
    const QRectF circle(0, 0, m_metrics.diameter, m_metrics.diameter);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(circle);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.setFont(AppFonts::sansFont(m_metrics.letterSize, 700));
    painter.drawText(circle, Qt::AlignCenter, m_letter);
    // A pen is centred on the outline, so half of its 2 pixels falls outside the dot. With a
    // diameter of 40 and a dot of 10, the dot spans 30 to 40 and the ring reaches 41, inside the
    // widget's 42.
    painter.setPen(QPen(QColor(AppColors::card), 2));
    painter.setBrush(QColor(AppColors::live));
    const qreal dotStart = m_metrics.diameter - m_metrics.dotSize;
    painter.drawEllipse(QRectF(dotStart, dotStart, m_metrics.dotSize, m_metrics.dotSize));
}

TintedBox* liveCountPill(qsizetype count, const QString& countName, QWidget* parent)
{
    auto* pill = new TintedBox(AppColors::withAlpha(AppColors::live, 0.15), Qt::transparent, 10, parent);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(5);
    auto* dot = new TintedBox(AppColors::live, Qt::transparent, 3, pill);
    dot->setFixedSize(6, 6);
    row->addWidget(dot);
    QLabel* number
        = makePlainLabel(QString::number(count), AppFonts::monoFont(12, 600), AppColors::live, pill);
    // Only the pill is returned, so this name is how a caller can find the number's label again.
    number->setObjectName(countName);
    row->addWidget(number);
    return pill;
}

QScrollArea* peopleScrollArea(QWidget* list, int naturalHeight, QWidget* parent)
{
    constexpr int kMaxHeight = 360;
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, which is why no horizontal bar is offered.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() switches this on for the list, so it has to be switched off after that call, or
    // the list would paint its own background.
    list->setAutoFillBackground(false);
    // Rows of 200 pixels give a height between 200 and 360; rows of 900 give exactly 360, and the
    // rest scrolls.
    scroll->setMinimumHeight(std::min(kMaxHeight, naturalHeight));
    scroll->setMaximumHeight(kMaxHeight);
    // Taking the focus first, the list left the dialog's buttons unreachable by Enter; the keys that
    // scroll it reach the dialog (the list's parent) unused by its buttons.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The parent is used here without a check, so it must not be null.
    parent->installEventFilter(new ScrollKeys(scroll));
    return scroll;
}
