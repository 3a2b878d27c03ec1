#include "ui/widgets/FocusInView.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// Clear of the viewport's edges and of the floating buttons.
constexpr int kMargin = 12;

QRect rectIn(const QWidget* widget, const QWidget* viewport)
{
    return QRect(viewport->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0))), widget->size());
}

} // namespace

void keepFocusInView(QScrollArea* scroll, std::function<QWidget*()> floating)
{
    QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll, floating](QWidget*, QWidget* now) {
        QWidget* content = scroll->widget();
        if (!now || !content || !content->isAncestorOf(now))
            return;
        // A row made a moment ago may not have its place yet.
        if (QLayout* rows = content->layout())
            rows->activate();
        const QWidget* viewport = scroll->viewport();
        const QRect target = rectIn(now, viewport);
        int bottom = viewport->height();
        if (const QWidget* over = floating ? floating() : nullptr; over && over->isVisible()) {
            const QRect covered = rectIn(over, viewport);
            if (covered.left() <= target.right() && covered.right() >= target.left())
                bottom = std::min(bottom, covered.top());
        }
        QScrollBar* bar = scroll->verticalScrollBar();
        if (target.top() < kMargin || target.height() + 2 * kMargin > bottom)
            bar->setValue(bar->value() + target.top() - kMargin);
        else if (target.bottom() + kMargin > bottom)
            bar->setValue(bar->value() + target.bottom() + kMargin - bottom);
    });
}
