#include "ui/widgets/FocusInView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "ui/widgets/KeyboardFocus.h"

namespace {

// Clear of the viewport's edges and of the floating buttons.
constexpr int kMargin = 12;

QRect rectIn(const QWidget* widget, const QWidget* viewport)
{
    return QRect(viewport->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0))), widget->size());
}

// Sees the focus arrive by keyboard only: a click must not move what is under the mouse between its
// press and its release, and a row that takes the focus after a live change must not move the list.
class FocusFollower : public QObject
{
public:
    FocusFollower(QScrollArea* scroll, std::function<QWidget*()> floating)
        : QObject(scroll)
        , m_scroll(scroll)
        , m_floating(std::move(floating))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()
            && isKeyboardFocusReason(static_cast<QFocusEvent*>(event)->reason())) {
            auto* widget = static_cast<QWidget*>(watched);
            if (QWidget* content = m_scroll->widget(); content && content->isAncestorOf(widget))
                follow(content, widget);
        }
        return false;
    }

private:
    void follow(QWidget* content, const QWidget* now)
    {
        // A row made a moment ago may not have its place yet.
        if (QLayout* rows = content->layout())
            rows->activate();
        const QWidget* viewport = m_scroll->viewport();
        const QRect target = rectIn(now, viewport);
        int bottom = viewport->height();
        if (const QWidget* over = m_floating ? m_floating() : nullptr; over && over->isVisible()) {
            const QRect covered = rectIn(over, viewport);
            if (covered.left() <= target.right() && covered.right() >= target.left())
                bottom = std::min(bottom, covered.top());
        }
        QScrollBar* bar = m_scroll->verticalScrollBar();
        if (target.top() < kMargin || target.height() + 2 * kMargin > bottom)
            bar->setValue(bar->value() + target.top() - kMargin);
        else if (target.bottom() + kMargin > bottom)
            bar->setValue(bar->value() + target.bottom() + kMargin - bottom);
    }

    QScrollArea* m_scroll;
    std::function<QWidget*()> m_floating;
};

} // namespace

void keepFocusInView(QScrollArea* scroll, std::function<QWidget*()> floating)
{
    new FocusFollower(scroll, std::move(floating));
}
