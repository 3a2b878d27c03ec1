#include "support/FocusWalk.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "ui/overlays/ModalRoute.h"

namespace {

double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Where the content of each scroll area of the window lies in it.
QHash<const QScrollArea*, QPoint> contentPlaces(QWidget* window)
{
    QHash<const QScrollArea*, QPoint> places;
    for (const QScrollArea* scroll : window->findChildren<QScrollArea*>()) {
        if (scroll->widget())
            places.insert(scroll, scroll->widget()->mapTo(window, QPoint(0, 0)));
    }
    return places;
}

// The stop's box (or that of its part with the focus), with a margin for an edge that it draws around
// itself. A form that scrolled on Tab is compared where its content was: scrolled by one row, the next
// row (ring and all) lands where the last one was, the same picture there though the ring is plain to see.
bool focusSeen(QWidget* window, const QImage& before, const QHash<const QScrollArea*, QPoint>& placesBefore,
    const QWidget* focused)
{
    // A widget whose parts take the focus in turn names the part that has it.
    const QRect part = focused->property("focusedPartRect").toRect();
    const QRect box = part.isEmpty() ? focused->rect() : part;
    const int enough = box.width() + box.height();
    const QRect around = QRect(focused->mapTo(window, box.topLeft()), box.size())
                             .adjusted(-8, -8, 8, 8)
                             .intersected(window->rect());
    QPoint moved;
    for (const QWidget* w = focused->parentWidget(); w; w = w->parentWidget()) {
        if (const auto* scroll = qobject_cast<const QScrollArea*>(w);
            scroll && placesBefore.contains(scroll)) {
            moved = scroll->widget()->mapTo(window, QPoint(0, 0)) - placesBefore.value(scroll);
            break;
        }
    }
    const QImage after = window->grab().toImage();
    const QRect was = around.translated(-moved);
    if (!before.rect().contains(was))
        return true; // scrolled in from out of sight: nothing to compare with, and it has come into view
    return visiblyChanged(before.copy(was), after.copy(around)) >= enough;
}

// Down on the key's press, then up again without the click.
bool pressedBy(QAbstractButton* button, Qt::Key key)
{
    QTest::keyPress(button, key);
    const bool down = button->isDown();
    button->setDown(false);
    QTest::keyRelease(button, key);
    return down;
}

bool hasMenu(const QAbstractButton* button)
{
    const auto* push = qobject_cast<const QPushButton*>(button);
    return push && push->menu();
}

// The controls a keyboard user should reach: in the topmost dialog or sheet while one is open (the page
// behind it is out of reach on purpose), else in the window.
QStringList notVisited(QWidget* window, const QSet<const QWidget*>& visited)
{
    ModalRoute* route = ModalRoute::topmost(window);
    QWidget* scope = route && !route->isSteppedAside() ? route->content() : window;
    QStringList missed;
    for (const QWidget* w : scope->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy()
            && !visited.contains(w))
            missed << nameOf(w);
    }
    return missed;
}

} // namespace

int visiblyChanged(const QImage& before, const QImage& after)
{
    int n = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const double a = luminance(before.pixelColor(x, y));
            const double b = luminance(after.pixelColor(x, y));
            if ((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0) {
                ++n;
            }
        }
    }
    return n;
}

namespace {

TabWalk walkFrom(QWidget* window, int maxStops, bool pressButtons)
{
    TabWalk walk;
    const QWidget* first = nullptr;
    QSet<const QWidget*> visited;
    bool round = false;
    for (int i = 0; i < maxStops; ++i) {
        const QImage before = window->grab().toImage();
        const QHash<const QScrollArea*, QPoint> placesBefore = contentPlaces(window);
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Tab);
        QWidget* focused = window->focusWidget();
        if (!focused) {
            walk.stops << QStringLiteral("(no focus)");
            walk.unseen << QStringLiteral("(no focus)");
            break;
        }
        if (focused == first) {
            round = true;
            break;
        }
        if (!first)
            first = focused;
        visited.insert(focused);
        const QString name = nameOf(focused);
        walk.stops << name;
        if (!focusSeen(window, before, placesBefore, focused))
            walk.unseen << name;
        auto* button = qobject_cast<QAbstractButton*>(focused);
        if (!pressButtons || !button || hasMenu(button))
            continue;
        if (!pressedBy(button, Qt::Key_Return))
            walk.enterDoesNotPress << name;
        if (!pressedBy(button, Qt::Key_Space))
            walk.spaceDoesNotPress << name;
    }
    walk.unreached = round ? notVisited(window, visited) : QStringList{QStringLiteral("(not round)")};
    return walk;
}

} // namespace

QStringList tabStopsWithoutVisibleFocus(QWidget* window, int maxStops)
{
    return walkFrom(window, maxStops, false).unseen;
}

TabWalk walkTabStops(QWidget* window, int maxStops)
{
    return walkFrom(window, maxStops, true);
}

QStringList stopsOutOfView(
    QWidget* window, const QScrollArea* scroll, const QWidget* cover, int key, int presses)
{
    QStringList hidden;
    const QWidget* viewport = scroll->viewport();
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key(key));
        QWidget* focused = window->focusWidget();
        if (!focused || !scroll->widget()->isAncestorOf(focused))
            continue;
        const QRect stop(viewport->mapFromGlobal(focused->mapToGlobal(QPoint(0, 0))), focused->size());
        const bool covered = cover && cover->isVisible()
            && QRect(viewport->mapFromGlobal(cover->mapToGlobal(QPoint(0, 0))), cover->size())
                   .intersects(stop);
        if (!viewport->rect().contains(stop) || covered)
            hidden << nameOf(focused) + u'@' + QString::number(stop.top());
    }
    return hidden;
}

QStringList tabStopsFrom(QWidget* start, int maxStops, const std::function<QString(const QWidget*)>& rowOf)
{
    start->setFocus(Qt::TabFocusReason);
    QStringList stops;
    for (int i = 0; i < maxStops; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused == start)
            break;
        QString name = focused->objectName();
        for (const QWidget* up = focused->parentWidget(); up; up = up->parentWidget()) {
            if (const QString row = rowOf(up); !row.isEmpty()) {
                name = row + u'/' + name;
                break;
            }
        }
        stops << name;
    }
    return stops;
}
